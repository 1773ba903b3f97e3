/*
 * Maps the UI host calls onto Qt dialogs. The type bits of a message box choose its buttons and
 * icon, and kButtons translates between Qt buttons and ID codes in both directions. Each dialog
 * call prepares its inputs on the calling thread, runs the dialog through RunOnGui and hands back
 * the answer. The cursor, status and repaint calls go through PostToGui and return at once.
 */
#include "Platform/Qt/QtUiHost.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "Core/Graph/GraphTypes.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"
#include "Platform/Qt/GuiThread.h"
#include "Platform/Qt/QtPromptDialog.h"

namespace {

struct ButtonId {
    QMessageBox::StandardButton button;
    int id;
};
// Each ID maps to one Qt button. A value not in the table gives NoButton or ID 0.
const ButtonId kButtons[] = {
    {QMessageBox::Ok, IDOK},       {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Abort, IDABORT},
    {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}, {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
};

QMessageBox::StandardButtons ButtonsOf(unsigned type) {
    // Any other button code gives OK alone.
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MB_ABORTRETRYIGNORE:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case MB_YESNOCANCEL:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MB_YESNO:
            return QMessageBox::Yes | QMessageBox::No;
        case MB_RETRYCANCEL:
            return QMessageBox::Retry | QMessageBox::Cancel;
        default:
            return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton ButtonFor(int id) {
    for (const ButtonId& b : kButtons)
        if (b.id == id) return b.button;
    return QMessageBox::NoButton;
}

int IdFor(int button) {
    // Gives 0 for a button outside the table, which MessageBox replaces with the default button's
    // ID.
    for (const ButtonId& b : kButtons)
        if (b.button == button) return b.id;
    return 0;
}

QString Utf8(const char* s) {
    return QString::fromUtf8(s ? s : "");
}

}  // namespace

CQtUiHost::~CQtUiHost() {
    // Unregisters only while this is still the installed host, so a host installed later stays in
    // place.
    if (m_installed && &GetUiHost() == this) SetUiHost(nullptr);
}

void CQtUiHost::Install() {
    SetUiHost(this);
    m_installed = true;
}

int CQtUiHost::MessageBox(const char* text, const char* title, unsigned type) {
    std::string t = title ? title : GetProgramTitle();
    std::string s = text ? text : "";
    // The log reports an over-long line in a message box: never log from that nested box.
    static thread_local bool inBox = false;
    if (!inBox) {
        inBox = true;
        LOGTRACE("UiHost", 1, "%.200s: %.9000s", t.c_str(), s.c_str());
        inBox = false;
    }
    // The strings are copied into the lambda. If exec gives a button outside the table, the
    // default button's ID is returned.
    return RunOnGui([this, t, s, type]() -> int {
        QMessageBox box(IconOf(type), Utf8(t.c_str()), Utf8(s.c_str()), ButtonsOf(type),
                        m_parent.data());
        int def = DefaultButton(type);
        box.setDefaultButton(ButtonFor(def));
        int answer = IdFor(box.exec());
        return answer ? answer : def;
    });
}

int CQtUiHost::Prompt(const char* title, const char* label, CTxt& value) {
    QString t = Utf8(title ? title : GetProgramTitle());
    QString l = Utf8(label);
    QString initial = Utf8(static_cast<const char*>(value));
    QString answer;
    bool ok = RunOnGui([&]() -> bool {
        bool accepted = false;
        answer =
            QInputDialog::getText(m_parent.data(), t, l, QLineEdit::Normal, initial, &accepted);
        return accepted;
    });
    // On cancel, value is left unchanged.
    if (!ok) return IDCANCEL;
    value.SetTxt(answer.toUtf8().constData());
    return IDOK;
}

int CQtUiHost::PromptFields(CPromptRequest& request) {
    return RunOnGui([&]() -> int {
        CQtPromptDialog dialog(request, m_parent.data(), m_view.data());
        if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
        dialog.StoreAnswers(request);
        return IDOK;
    });
}

int CQtUiHost::ChooseColor(COLORREF& rgb) {
    QColor initial(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    QColor chosen = RunOnGui([&]() { return QColorDialog::getColor(initial, m_parent.data()); });
    // A cancelled dialog gives an invalid colour, so the method returns 0 and leaves rgb
    // unchanged.
    if (!chosen.isValid()) return 0;
    rgb = RGB(static_cast<unsigned>(chosen.red()), static_cast<unsigned>(chosen.green()),
              static_cast<unsigned>(chosen.blue()));
    return 1;
}

int CQtUiHost::ChooseFont(CFontDesc& font) {
    QFont initial(Utf8(font.face.c_str()));
    // The size is taken as points here, with 12 when none is set.
    initial.setPointSize(font.size > 0 ? font.size : 12);
    initial.setWeight(static_cast<QFont::Weight>(font.weight < 100   ? 100
                                                 : font.weight > 900 ? 900
                                                                     : font.weight));
    initial.setItalic(font.italic != 0);
    initial.setUnderline(font.underline != 0);
    QFont chosen;
    bool ok = RunOnGui([&]() -> bool {
        bool accepted = false;
        chosen = QFontDialog::getFont(&accepted, initial, m_parent.data());
        return accepted;
    });
    if (!ok) return 0;
    font.face = chosen.family().toUtf8().constData();
    // A chosen font that has no point size keeps the old size.
    font.size = chosen.pointSize() > 0 ? chosen.pointSize() : font.size;
    font.weight = chosen.weight();
    font.italic = chosen.italic() ? 1 : 0;
    font.underline = chosen.underline() ? 1 : 0;
    return 1;
}

void CQtUiHost::SetWaitCursor(int on) {
    PostToGui([this, on]() {
        // Each "on" pushes an override cursor and counts it. An "off" with nothing counted is
        // ignored, so it cannot pop cursors set elsewhere.
        if (on) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            ++m_waitDepth;
        } else if (m_waitDepth > 0) {
            QGuiApplication::restoreOverrideCursor();
            --m_waitDepth;
        }
    });
}

void CQtUiHost::SetStatusText(const char* text) {
    // The text is copied, because the queued call may run after the caller's buffer is gone.
    std::string s = text ? text : "";
    PostToGui([this, s]() {
        if (m_status) m_status(s);
    });
}

void CQtUiHost::Invalidate() {
    PostToGui([this]() {
        // Runs on the GUI thread; without a handler nothing happens.
        if (m_invalidate) m_invalidate();
    });
}
