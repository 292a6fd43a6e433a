#pragma once
// VITA1's run record: every run appends one row per answer record to each run-record file as
// the record is finished (appraised, rejected or abandoned). Each row is written whole with one
// write on a file opened for appending, so that a kill leaves whole rows only and the rows of
// earlier runs are never touched.
#include <string>
#include <vector>

#include "appraisal/run_record.h"
#include "console/console.h"

namespace appraisal {

// The files of the setting VIVORA_RUNLOG: unset or empty, RUNLOG.CSV in the current
// directory; "off", none; otherwise files separated by ':', each a .csv or a .jsonl
// file. `problem` says what is wrong with a setting that names no such files.
struct RunLogFile {
    std::string path;
    RowFormat format = RowFormat::csv;
};
std::vector<RunLogFile> runLogFilesOf(const char* setting, std::string& problem);

class RunLog {
  public:
    explicit RunLog(std::vector<RunLogFile> files);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    bool enabled() const { return !files_.empty(); }
    const std::vector<RunLogFile>& files() const;
    void setRun(RunInfo run);
    const RunInfo& run() const { return run_; }

    // Appends the record's row to every file, through the error handler: a failure is the disk
    // error of its cause, and the operator's key writes the row again where it is missing.
    void write(console::Console& console, long recordNo, const RecordResult& result);
    // The same without the handler, when the program is ending; a failure is kept for
    // unwritten().
    void writeAtEnd(long recordNo, const RecordResult& result);
    // What the files lack: the record whose row could not be written and why; empty when every
    // row is in its files.
    const std::string& unwritten() const { return unwritten_; }

  private:
    struct Open;
    // Writes the row to the files that do not hold it yet; throws the BasicError of a failure.
    void writeRow(long recordNo, const RecordResult& result);

    std::vector<RunLogFile> files_;
    std::vector<Open> open_;
    RunInfo run_;
    std::string unwritten_;
};

}  // namespace appraisal
