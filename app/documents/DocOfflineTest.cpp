/*
 * Runs a test that begins on the PC, goes on in the measuring unit's own memory and is read back
 * later. The start needs stored conditions and a free record, whose number stays in the
 * application object for the later read. Disconnecting ends the PC's part, and a state bit marks
 * the unit as still recording. Connecting stops the unit, reads the record's header for its frame
 * count and then the frames, which replace the breaths held before. The same state bit decides
 * which commands are enabled, how the result is saved and what is remembered for continuing.
 */
#include "documents/DocOfflineTest.h"

// Before the serial port's types, whose names of the file API it already declares.
#include "core/FileSystem.h"

#include "../../resources/Vamber/resource.h"
#include "measure/rows/BreathMap.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/TestData.h"
#include "measure/unit/UnitCommands.h"
#include "application/VamberApp.h"

#include "core/Clock.h"
#include "core/WinStyles.h"
#include "ui/MessageBox.h"
#include "utilities/Files.h"
#include "utilities/Interface.h"

IMPLEMENT_DYNCREATE(CDocOfflineTest, CDocTorviTest)

BEGIN_MESSAGE_MAP(CDocOfflineTest, CDocTorviTest)
    ON_COMMAND(ID_FIELD_CLEAR_MEMORY, OnClearMemory)
    ON_UPDATE_COMMAND_UI(ID_FIELD_CLEAR_MEMORY, OnUpdateAlways)
    ON_COMMAND(ID_FIELD_DISCONNECT, OnDisconnect)
    ON_UPDATE_COMMAND_UI(ID_FIELD_DISCONNECT, OnUpdateDisconnect)
    ON_COMMAND(ID_FIELD_CONNECT, OnConnect)
    ON_UPDATE_COMMAND_UI(ID_FIELD_CONNECT, OnUpdateConnect)
    ON_COMMAND(ID_TEST_START, OnStart)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

namespace {

constexpr int DetachTries = 3;
constexpr int DirectoryTries = 1;
constexpr DWORD PauseMs = 200;
constexpr DWORD DirectoryPauseMs = 150;
constexpr DWORD HeaderPauseMs = 50;
constexpr int RawDumpBytesPerLine = 14;

// The value is cut to its low eight bits, so a byte held as a negative number comes back as 0 to
// 255: -1 gives 255.
int ByteField(const CSample& frame, int field) { return int(BYTE(LONGLONG(frame.GetField(field)))); }

} // namespace

CDocOfflineTest::CDocOfflineTest() : CDocOfflineTest(g_apszTestKindKeys[TEST_KIND_OFFLINE]) {}

CDocOfflineTest::CDocOfflineTest(const char* testKindKey) : CDocTorviTest(testKindKey) {}

// ----------------------------------------------------------------------------------------- start

BYTE CDocOfflineTest::GetStartCommand() const
{
    return m_bLongFrames ? UNIT_CMD_START_RADIO_LONG : UNIT_CMD_START_RADIO;
}

void CDocOfflineTest::StartMeasurement()
{
    CVamberApp& app = theApp();
    // The unit is stopped first, because storing the conditions and looking for a free record both
    // need it to answer.
    StopDevice();
    if (!StoreTestConditions()) {
        MsgBox(IDS_SAVE_CONDITIONS_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int record = FindFreeRecord();
    // Stored before it is checked: -1 means no free record and -2 no answer, and both end the
    // start. OnConnect later reads the same value to know which record to fetch.
    app.m_nFieldTestFlashRecord = record;
    if (record == -1) {
        MsgBox(IDS_NO_FREE_FLASH_RECORD, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (record == -2) {
        MsgBox(IDS_DEVICE_NO_RESPONSES, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDocTorviTest::StartMeasurement();
    // Must come before GetStartCommand, which picks the command by this flag; PrepareAcquisition
    // then uses the flag again for the frame length.
    m_bLongFrames = app.m_bVamber_M_ExtPacket ? 1 : 0;
    if (m_pErgospirometer->ZeroForTest(TRUE, TRUE, GetStartCommand(), FALSE, TRUE))
        PrepareAcquisition();
}

void CDocOfflineTest::PrepareAcquisition()
{
    CDocTorviTest::PrepareAcquisition();
    // The start command doubles as the kind of the frames it brings, so the criteria and the
    // command sent must both come from GetStartCommand.
    SetFrameKind(GetStartCommand());
    m_pErgospirometer->SetLongFrame(m_bLongFrames);
}

void CDocOfflineTest::SetFrameKind(BYTE kind)
{
    // The criteria are taken out, changed in one member and put back whole, because the map takes
    // them only as a set.
    CBreathCriteria criteria = m_pBreathMap->GetCriteria();
    criteria.kind = kind;
    m_pBreathMap->SetCriteria(criteria);
}

void CDocOfflineTest::OnStart()
{
    CVamberApp& app = theApp();
    // A refusal leaves here, before any value is reset or the acquisition begins.
    if (!AskRemoveRecords())
        return;
    {
        // The block ends the lock before StartAcquisition, so it is not held through that call.
        // Both values are cleared so that the test does not begin with readings left from earlier.
        CSingleLock lock(&app.m_csShared, TRUE);
        app.m_dHR = 0.0;
        app.m_dSpO2 = 0.0;
    }
    StartAcquisition();
}

// ----------------------------------------------------------------------------- disconnect, connect

BOOL CDocOfflineTest::NameTestFile()
{
    const CString folder = theApp().GetTestFolder(m_pPatient);
    if (folder.IsEmpty())
        return FALSE;
    CreateDir(folder);
    COleDateTime start;
    // A test that has no date yet is named after the present moment.
    if (!m_pTestData->GetTestDate(start))
        start = COleDateTime::GetCurrentTime();
    // Nothing is put between the folder and the name, so one of the two must already carry the
    // separator.
    SetPathName(folder + GetTestFileName(start), FALSE);
    return TRUE;
}

void CDocOfflineTest::OfferSave()
{
    CString question;
    question.LoadString(IDS_SAVE_CHANGE_IN_FILE);
    question += GetPathName() + "?";
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
        OnFileSave();
}

// The reading is paused so that the detach command has the line to itself. Both ways out after a
// successful pause resume it, after FinishTest.
void CDocOfflineTest::OnDisconnect()
{
    CVamberApp& app = theApp();
    // Without the line the unit is not detached and the test goes on (the pause told the user).
    if (!PausePacketReading())
        return;
    Sleep(PauseMs);
    // Breath frames still in the line would be taken for the reply.
    m_pErgospirometer->Purge();
    // A unit that does not confirm the detach ends the test without VS_FIELD_TEST being set, so
    // connecting is not offered for it.
    if (!m_pErgospirometer->SendCommandRetry(UNIT_CMD_DETACH, DetachTries)) {
        AfxMessageBox(IDS_DEVICE_NO_RESPONSES, MB_OK | MB_ICONEXCLAMATION);
        FinishTest();
        ResumePacketReading();
        return;
    }
    // Set before OfferSave: the save runs RememberFieldTest, which notes the path for continuing
    // only while this bit is set.
    app.m_nState |= VS_FIELD_TEST;
    if (NameTestFile())
        OfferSave();
    // The unit records on: the stop leaves it measuring and keeps its driver.
    FinishTest();
    ResumePacketReading();
}

void CDocOfflineTest::OnUpdateDisconnect(CCmdUI* pCmdUI)
{
    const int state = theApp().m_nState;
    // Offered only during an acquisition, and not for a test already left to the unit or already
    // read back from it.
    pCmdUI->Enable((state & VS_ACQUISITION) && !(state & (VS_FIELD_TEST | VS_FIELD_TAKE_BACK)));
}

BOOL CDocOfflineTest::ReadRecordHeader(BYTE record, BOOL& holdsTest, int& frames)
{
    // Both outputs are cleared before the command, so an unanswered request leaves no test and 0
    // frames.
    holdsTest = FALSE;
    frames = 0;
    CSample header;
    if (!m_pErgospirometer->SendCommand(UNIT_CMD_RECORD_HEADER, &header, &record, 1))
        return FALSE;
    DecodeRecordHeader(header, holdsTest, frames);
    return TRUE;
}

void CDocOfflineTest::DecodeRecordHeader(const CSample& header, BOOL& holdsTest, int& frames)
{
    const double state = header.GetField(UNIT_RECORD_STATE_FIELD);
    holdsTest = state == UNIT_RECORD_USED || state == UNIT_RECORD_USED_ALT;
    // The count is two bytes with the high one first: 1 and 44 give 1 * 256 + 44 = 300 frames.
    frames = ByteField(header, UNIT_RECORD_FRAMES_FIELD) << 8 | ByteField(header, UNIT_RECORD_FRAMES_FIELD + 1);
}

void CDocOfflineTest::OnConnect()
{
    CVamberApp& app = theApp();
    // An object left from the start is reused; one is made only when there is none.
    if (!m_pErgospirometer)
        m_pErgospirometer = new CErgospirometer(CErgospirometer::KIND_SERIAL);
    CErgospirometer& unit = *m_pErgospirometer;
    if (!unit.Open()) {
        MsgBox(IDS_INIT_PORT_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // After the stop the unit answers in short frames, whatever the test recorded.
    unit.SetLongFrame(FALSE);
    Sleep(PauseMs);
    // A missing answer here only adds a pause. Whether the unit is really there is decided by the
    // directory command and the header below.
    if (!unit.SendCommandRetry(UNIT_CMD_REATTACH, 1))
        Sleep(PauseMs);
    Sleep(PauseMs);
    unit.Purge();
    CSample reply;
    // The recording is ended before its directory is opened. The reply is not checked, since the
    // next command tries the line anyway.
    unit.SendCommand(UNIT_CMD_STOP, &reply);
    Sleep(DirectoryPauseMs);
    const BYTE record = BYTE(int(app.m_nFieldTestFlashRecord));
    BOOL holdsTest = FALSE;
    int frames = 0;
    BOOL answered = unit.SendCommandRetry(UNIT_CMD_OPEN_DIRECTORY, DirectoryTries);
    // From here 'answered' covers both steps: the directory has opened and the header has been
    // read.
    if (answered) {
        Sleep(HeaderPauseMs);
        unit.Purge();
        Sleep(HeaderPauseMs);
        answered = ReadRecordHeader(record, holdsTest, frames);
    }
    if (!answered) {
        // The unit leaves directory mode; the test is not reopened again.
        unit.SendCommand(UNIT_CMD_STOP, &reply);
        unit.Close();
        AfxMessageBox(IDS_DEVICE_NO_RESPONSES, MB_OK | MB_ICONEXCLAMATION);
        app.m_nContinueTest = 0;
        app.m_nState &= ~(VS_FIELD_TEST | VS_FIELD_REOPENED);
        return;
    }
    // A record not read whole leaves the field test on the unit, to be connected again; the rows the
    // PC received before the disconnect stay meanwhile.
    if (holdsTest && ReadFlashRecord(record, frames)) {
        // The two bits change places only after a whole read. OnUpdateConnect then disables
        // connecting, and the second bit keeps disconnecting disabled as well.
        app.m_nState &= ~VS_FIELD_TEST;
        app.m_nState |= VS_FIELD_TAKE_BACK;
        UpdateChartData();
        // The breaths now in the map are other ones than those shown, so the table's count starts
        // again from nothing.
        m_nTableRowsShown = 0;
        UpdateAllViews(nullptr, HINT_CHANGED);
        SetModifiedFlag(TRUE);
    }
    unit.SendCommand(UNIT_CMD_STOP, &reply);
    unit.Close();
    ApplyBridgePhases();
    if (NameTestFile())
        OfferSave();
    SetModifiedFlag(TRUE);
}

void CDocOfflineTest::OnUpdateConnect(CCmdUI* pCmdUI) { pCmdUI->Enable(theApp().m_nState & VS_FIELD_TEST); }

void CDocOfflineTest::ApplyBridgePhases()
{
    CVamberApp& app = theApp();
    // Both bits of the mask are needed: a load source of 5 or 7 passes, while 1 or 4 does not. The
    // cooperation mode must also be 3.
    if ((app.m_nLoadSource & 0x5) != 0x5 || app.m_nErgometrCooperationMode != 3)
        return;
    const bool wasNew = app.m_nState & VS_NEW_TEST;
    // The bit is lent to OnTestPhases for this one call and taken back afterwards, unless it was
    // set before.
    app.m_nState |= VS_NEW_TEST;
    OnTestPhases();
    if (!wasNew)
        app.m_nState &= ~VS_NEW_TEST;
}

// ----------------------------------------------------------------------------------- record read

BOOL CDocOfflineTest::ReadRecordFrames(int nRecord, int nCount, std::vector<CSample>& frames)
{
    frames.clear();
    SetFrameKind(UNIT_CMD_READ_RECORD);
    CErgospirometer& unit = *m_pErgospirometer;
    const BYTE record = BYTE(nRecord);
    CSample reply;
    // A count below the two conditions frames fails at once, without the command being sent. A
    // count of exactly 2 is accepted and gives a record without breaths.
    bool whole = nCount >= RecordConditionFrames && unit.SendCommand(UNIT_CMD_READ_RECORD, &reply, &record, 1);
    // Taken after the command has returned, so that the dump leaves out what was logged before the
    // frames.
    const int logStart = unit.GetFrameLog().GetSize();
    // The header said how many frames come: each is awaited as long as a reply, and the read ends
    // with the last of them, not at the first pause of the line.
    while (whole && int(frames.size()) < nCount) {
        CSample frame;
        // Silence or a frame of another kind ends the loop, and that frame is not counted: if the
        // 7th of 20 is wrong, the message reports 6 of 20.
        whole = unit.ReadFrame(&frame, CErgospirometer::kReplyTimeout, FALSE, TRUE) &&
                frame.GetFrameKind() == UNIT_CMD_READ_RECORD;
        if (whole)
            frames.push_back(frame);
    }
    // The frames' bytes as the unit sent them, whole or not.
    const CFrameLog& log = unit.GetFrameLog();
    CByteArray bytes;
    for (int i = logStart; i < log.GetSize(); ++i)
        bytes.Add(log[i]);
    WriteRawDump(bytes);
    if (whole)
        return TRUE;
    CString format, text;
    format.LoadString(IDS_RECORD_INCOMPLETE);
    text.Format(format.GetString(), nRecord, int(frames.size()), nCount);
    frames.clear();
    MsgBox(text, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void CDocOfflineTest::TakeRecordBreaths(std::vector<CSample>& frames)
{
    // Held from the clearing to the last breath, so that a thread taking the same lock does not
    // meet a half-filled map.
    CSingleLock lock(&theApp().m_csShared, TRUE);
    m_pFullBreathMap->DeleteAll();
    ResetChartData();
    // Starts behind the conditions frames: of 40 frames, those with index 2 to 39 are offered, at
    // most 38 breaths.
    for (size_t i = RecordConditionFrames; i < frames.size(); ++i)
        if (m_pBreathMap->AcceptSample(frames[i]))
            m_pFullBreathMap->AddSample(frames[i]);
}

BOOL CDocOfflineTest::ReadFlashRecord(int nRecord, int nCount)
{
    std::vector<CSample> frames;
    if (!ReadRecordFrames(nRecord, nCount, frames))
        return FALSE;
    // The record holds the whole test from its start: it replaces the rows the PC received before
    // the disconnect rather than following them with the same times over again.
    TakeRecordBreaths(frames);
    return TRUE;
}

CString CDocOfflineTest::FormatHexByte(BYTE byte)
{
    CString text;
    text.Format("%02X", unsigned(byte));
    return text;
}

CString CDocOfflineTest::RawDumpText(const CByteArray& bytes)
{
    CString text;
    const int n = bytes.GetSize();
    for (int i = 0; i < n; ++i) {
        text += FormatHexByte(bytes[i]) + " ";
        // One test covers the full line and the last byte, so 14 bytes end in a single line break
        // rather than two. 15 bytes give a line of 14 and a line of 1.
        if ((i + 1) % RawDumpBytesPerLine == 0 || i + 1 == n)
            text += "\r\n";
    }
    return n == 0 ? CString("\r\n") : text;
}

void CDocOfflineTest::WriteRawDump(const CByteArray& bytes)
{
    // For the user's eyes only, and never half written; a failure is not reported.
    const CString text = RawDumpText(bytes);
    FileSystem::CreateDirectories(RawDumpFolder);
    FileSystem::WriteFileAtomic(RawDumpPath, text.GetString(), size_t(text.GetLength()), 0600);
}

// ------------------------------------------------------------------------------ save and close

void CDocOfflineTest::RememberFieldTest()
{
    CVamberApp& app = theApp();
    // The else branch matters as much: it wipes an earlier note once the test no longer runs on
    // the unit alone.
    if (app.m_nState & VS_FIELD_TEST) {
        app.m_nContinueTest = 1;
        app.m_strStartedTestFile = GetPathName();
    } else {
        app.m_nContinueTest = 0;
        app.m_strStartedTestFile.Empty();
    }
}

void CDocOfflineTest::OnFileSave()
{
    // The path is noted only after a successful save, so it names a file that has been written; a
    // failed save leaves the earlier note as it was.
    if (DoFileSave())
        RememberFieldTest();
}

void CDocOfflineTest::OnFileSaveAs()
{
    if (DoSave(nullptr))
        RememberFieldTest();
}

void CDocOfflineTest::OnCloseDocument()
{
    // Must come before the bits are cleared, because it decides by VS_FIELD_TEST. The base call
    // stays last, since closing can delete the document.
    RememberFieldTest();
    theApp().m_nState &= ~(VS_FIELD_TEST | VS_FIELD_TAKE_BACK);
    CDocTorviTest::OnCloseDocument();
}

void CDocOfflineTest::SaveTestResult()
{
    // The qualified call deliberately passes over the direct base class, whose own end of a test
    // applies only when the unit is not recording alone.
    if (theApp().m_nState & VS_FIELD_TEST)
        CVamberDoc::SaveTestResult();
    else
        CDocTorviTest::SaveTestResult();
}

void CDocOfflineTest::OnInitialFrameUpdate(CFrameWnd* pFrame)
{
    if (theApp().m_nState & (VS_NEW_TEST | VS_FIELD_REOPENED))
        SendToMainWindow(ID_SHOW_TOOLBAR_138);
    CDocTorviTest::OnInitialFrameUpdate(pFrame);
}

void CDocOfflineTest::OnClearMemory() { ClearDeviceMemory(TRUE); }
