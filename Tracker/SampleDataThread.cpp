// CTrackerModel: running the sample-data generator - in the background for "Create Test Data",
// in the foreground for the first document of an installation - and stopping it.

#include <chrono>
#include <thread>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/UiHost.h"
#include "Database/DbMgr.h"
#include "Database/DbUtil.h"
#include "Tracker/SampleData.h"
#include "Tracker/TrackerModel.h"

int CTrackerModel::SampleThreadProc(CTrackerModel* model) {
    const int rc = model->CreateSampleData(model->message);
    // When the program is ending nobody is left to read the result, and the user-interface
    // thread, waiting for this one, could not show it.
    if (!model->m_sampleGenerator.StopRequested()) {
        GetUiHost().MessageBox(model->message, GetProgramTitle(),
                               MB_OK | (rc < 0 ? MB_ICONERROR : MB_ICONINFORMATION));
        model->SetRangeAndCompute(RANGE_CURRENT, nullptr, nullptr);
    }
    return rc;
}

int CTrackerModel::StartSampleData(CTxt& message) {
    // A running generation is left alone: a backup now would reopen the database under it.
    if (sampleThread) return 0;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        FinishTrackingForSample(*this);
        if ((flags & TRK_EVENTS_MDB) && accessDb && accessDb->IsOpen() &&
            CDbUtil::Backup(accessDb, message) < 0)
            return -2;
    }
    if (m_sampleGenerator.Start(
            sampleThread, [this]() { SampleThreadProc(this); }, message) < 0)
        return -2;
    // Gives the worker the time to take the model's lock before the user interface goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return 0;
}

int CTrackerModel::SampleDataCommand() {
    if (GetUiHost().MessageBox("Creating Smaple Data will erase all current data\r\n\r\nAre you "
                               "sure to proceed?",
                               GetProgramTitle(),
                               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return 1;
    CTxt text;
    const int rc = StartSampleData(text);
    if (rc < 0) GetUiHost().MessageBox(text, GetProgramTitle(), MB_OK | MB_ICONERROR);
    return rc;
}

int CTrackerModel::FirstRunSample(CTxt& text) {
    if (IniReadYesNo("KRNMgr", "InitSample", 0)) return 1;
    CTxt welcome;
    welcome.Format(
        "Welcome to the %s!\r\n\r\nInitially we are now creating 2 months of sample "
        "data for you - click OK  to continue\r\n\r\nYou can re-create sample data "
        "anytime yourself:  File/Preferences/Create Sample Data",
        "Time Tracker");
    GetUiHost().MessageBox(welcome, GetProgramTitle(), MB_OK | MB_ICONINFORMATION);
    flags |= TRK_CREATING_SAMPLE;
    const int rc = SampleThreadProc(this);
    flags &= ~TRK_CREATING_SAMPLE;
    text = message;
    if (rc >= 0) IniWriteYesNo("KRNMgr", "InitSample", 1);
    return rc;
}

void CTrackerModel::StopSampleData() {
    m_sampleGenerator.Stop();
}
