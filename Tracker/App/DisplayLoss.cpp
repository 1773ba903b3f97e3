#include "Tracker/App/DisplayLoss.h"

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/TrackerModel.h"

namespace {

CTrackerModel* g_model = nullptr;
QtMessageHandler g_previous = nullptr;

void RecordNow() {
    CTrackerModel* model = g_model;
    g_model = nullptr;
    // No window is left to answer: what the end has to say goes to the log.
    SetUiHost(nullptr);
    LOGTRACE("KRNMgr", 1, "Display connection lost: recording the running interval");
    // A sample generation holds the lock for its run and stops after its day. Never hang here.
    model->SampleGenerator().RequestStop();
    std::unique_lock<std::recursive_mutex> guard(model->lock, std::defer_lock);
    for (int i = 0; i < 100 && !guard.try_lock(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!guard.owns_lock()) {
        LOGTRACE("KRNMgr", 1, "Display connection lost: the model stayed busy");
        return;
    }
    model->EndSession();
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_previous) {
        g_previous(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    // xcb: "The X11 connection broke (error N). Did the X11 server die?"; Wayland: "The
    // Wayland connection broke. Did the Wayland compositor die?".
    if (g_model && type == QtWarningMsg && text.contains(QLatin1String("connection broke")))
        RecordNow();
}

}  // namespace

void RecordOnDisplayLoss(CTrackerModel* model) {
    static bool installed = false;
    if (model && !installed) {
        g_previous = qInstallMessageHandler(OnQtMessage);
        installed = true;
    }
    g_model = model;
}
