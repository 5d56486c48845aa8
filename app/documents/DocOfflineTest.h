// CDocOfflineTest: the field test. It starts on the PC as an exercise test does, after writing the
// test conditions into the measuring unit and choosing a free record of its memory; the disconnect
// leaves the unit recording alone into that record (state bit 0x80) and ends the PC's part; the
// connect takes the unit back and reads the record into the breath map (0x100). Saving and closing
// remember a field test still running on the unit, so that the next start of the program reopens it.
//
// Threads: everything here runs on the interface thread; the acquisition runs as in the exercise
// test until the disconnect.
#pragma once

#include "documents/DocTorviTest.h"

#include "core/Array.h"

#include <vector>

class CDocOfflineTest : public CDocTorviTest {
    DECLARE_DYNCREATE(CDocOfflineTest)
    DECLARE_MESSAGE_MAP()
public:
    CDocOfflineTest();

    // The conditions into the unit (37500), a free record (36123, 36003), the exercise test's
    // start, the unit zeroed and started into its memory (12 with long frames, else 11).
    void StartMeasurement() override;
    // The exercise test's preparation, then the breaths of the start command, in the frame length
    // the start chose.
    void PrepareAcquisition() override;
    // With the unit recording alone, only the base's end of a test (path, title); otherwise the
    // exercise test's.
    void SaveTestResult() override;
    // Remembers a field test still running on the unit, clears bits 0x80 and 0x100, closes.
    void OnCloseDocument() override;
    // Command 181 (the field-test toolbar) for a new or reopened field test, then the layout.
    void OnInitialFrameUpdate(CFrameWnd* pFrame) override;

    // The record's 'nCount' frames (command 19; the count its header gave) and the raw dump; read
    // whole, its breaths replace those of the full breath map. Otherwise the user is told, the
    // breath map stays as it was and the result is FALSE.
    BOOL ReadFlashRecord(int nRecord, int nCount);
    // "C:\KELM\Torvi Teren buffor.txt": the bytes as RawDumpText gives them, written whole.
    static void WriteRawDump(const CByteArray& bytes);
    // Each byte as two upper-case hexadecimal digits and a blank, 14 bytes a line, each line ended
    // by CR LF; no bytes give one empty line.
    static CString RawDumpText(const CByteArray& bytes);
    static CString FormatHexByte(BYTE byte);
    // A record header frame: whether the record holds a test, and how many frames its read-back
    // sends.
    static void DecodeRecordHeader(const CSample& header, BOOL& holdsTest, int& frames);
    // "Continue test" and "Started test file": the document's path while the unit records alone,
    // nothing otherwise.
    void RememberFieldTest();

    // The commands (public for the menus' and tests' sake).
    void OnStart();
    void OnDisconnect();
    void OnConnect();
    void OnClearMemory();
    void OnFileSave();
    void OnFileSaveAs();

    static constexpr const char* RawDumpFolder = "C:\\KELM";
    static constexpr const char* RawDumpPath = "C:\\KELM\\Torvi Teren buffor.txt";

protected:
    explicit CDocOfflineTest(const char* testKindKey);

    void OnUpdateDisconnect(CCmdUI* pCmdUI);
    void OnUpdateConnect(CCmdUI* pCmdUI);
    void OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

    // The breath map's criteria expect frames of 'kind'; their bounds stay.
    void SetFrameKind(BYTE kind);
    // A record's read-back begins with its two conditions frames; its breaths follow.
    static constexpr int RecordConditionFrames = 2;
    // Reads the record's 'nCount' frames after command 19 into 'frames', the bytes read into the
    // raw dump. A record is taken whole or not at all: when the unit does not answer 19, falls
    // silent or sends a frame of another kind before the last, the user is told how much arrived,
    // 'frames' is left empty and the result is FALSE.
    BOOL ReadRecordFrames(int nRecord, int nCount, std::vector<CSample>& frames);
    // The breaths of a record read whole (its frames after the two conditions frames) replace
    // those of the full breath map, each taken when the criteria accept it.
    void TakeRecordBreaths(std::vector<CSample>& frames);
    // The phase programme made by the bridges' stages, when the load comes from them.
    void ApplyBridgePhases();
    // The patient's test folder made and the document named after the test's start; FALSE when
    // the patient has no folder under the results folder.
    BOOL NameTestFile();
    // Question 36016 with the document's path; Yes saves.
    void OfferSave();
    // The unit's reply to command 18 for a record: TRUE when it was answered, with 'holdsTest' and
    // the number of frames the record's read-back sends.
    BOOL ReadRecordHeader(BYTE record, BOOL& holdsTest, int& frames);
    // The start command of the field test: 12 with long frames, else 11.
    BYTE GetStartCommand() const;
};
