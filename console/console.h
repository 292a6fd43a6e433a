#pragma once
// The machine a program of the suite runs on: screen, keyboard, printer, speaker, clock and
// disk errors, with backends chosen at start-up (console/process.h for a process: a terminal,
// or text lines without one).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/basic_error.h"
#include "console/clock.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "console/speaker.h"

namespace console {

// What the program's error handler gets: the error and how many times in a row the operation
// has failed so far (1 on the first failure).
using ErrorHandler = std::function<void(const BasicError& error, int attempt)>;

// What a program does to the process it runs in: a line for the operator on stderr, and
// another program started in its place.
class ProcessHost {
  public:
    virtual ~ProcessHost() = default;
    virtual void sayOnStderr(const std::string& line) = 0;
    // Replaces the process by the program `path` (`fileName` in the current directory);
    // returns only when that failed, with the errno.
    virtual int replaceProcess(const std::string& path, const std::string& fileName) = 0;
};

// The process's own stderr and exec.
class SystemProcessHost : public ProcessHost {
  public:
    void sayOnStderr(const std::string& line) override;
    int replaceProcess(const std::string& path, const std::string& fileName) override;
};

struct ConsoleParts {
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<KeySource> keys;  // may be null: keys are pushed by hand
    std::unique_ptr<PrinterTarget> printer;
    std::unique_ptr<AudioOutput> audio;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<ProcessHost> host;  // null: the process's own
    bool terminal = false;
    std::string terminalProblem;  // why a terminal of the process could not be used
};

class Console {
  public:
    Console(std::string programName, ConsoleParts parts);
    // Virtual: a test console adds to it.
    virtual ~Console();

    const std::string& programName() const { return programName_; }
    bool hasTerminal() const { return terminal_; }
    // Why a terminal of the process could not be used (empty when it is, or there is none).
    const std::string& terminalProblem() const { return terminalProblem_; }

    Screen& screen() { return screen_; }
    Keyboard& keyboard() { return keyboard_; }
    Printer& printer() { return printer_; }
    Speaker& speaker() { return speaker_; }
    Clock& clock() { return *clock_; }

    // One keyboard poll: the next key or an empty text, never waiting.
    std::string pollKey();
    // A poll between two pieces of work (a batch checking for ESC): as pollKey, but what the
    // printer has gathered stays gathered until its target's threshold, the next wait or the
    // end of the job, so that a fast loop does not deliver the printer's bytes in small writes.
    std::string pollKeyWhileWorking();
    // Sleeps to the next timer tick, showing the screen and taking typed keys meanwhile.
    void tick();
    // The wait for a key of every program: `beforePoll` (an animation step, a message written
    // again) runs before each poll; between polls the screen is shown and the wait sleeps to
    // the next timer tick or until a key arrives, whichever comes first. When no key can ever
    // arrive (input closed without a terminal) the program ends with a message naming
    // `waitingFor`.
    std::string waitKey(std::string_view waitingFor, const std::function<void()>& beforePoll = {});
    // True when a key may still come (a terminal, or input that is not closed).
    bool keysCanArrive();
    // Brings the display up to date now.
    void present();

    // Today's date as the programs print it (MM-DD-YYYY).
    const std::string& dateText();
    int secondsOfMinute();

    // The program's error handler, entered by retry() on every failing operation.
    void setErrorHandler(ErrorHandler handler) { handler_ = std::move(handler); }
    // Runs an operation; on a BasicError the handler runs and the operation is repeated from
    // its beginning. Without a handler the error goes on up.
    template <class Op>
    decltype(auto) retry(Op&& op) {
        for (int attempt = 1;; ++attempt) {
            try {
                return op();
            } catch (const BasicError& e) {
                if (!handler_) throw;
                ++handlerDepth_;
                struct Leave {
                    int& depth;
                    ~Leave() { --depth; }
                } leave{handlerDepth_};
                handler_(e, attempt);
            }
        }
    }
    // Sends one printer statement built by `build`, through the error handler: a statement
    // that fails is built and sent again whole.
    template <class Build>
    void lprint(Build&& build) {
        // The statements share one buffer, built where the target gathers (no copy); one made
        // while it is in use (by a handler) has its own.
        if (statementInUse_) return lprintOwn(build);
        statementInUse_ = true;
        struct Release {
            bool& inUse;
            ~Release() { inUse = false; }
        } release{statementInUse_};
        retry([&] {
            printer_.beginInPlace(statement_);
            build(statement_);
            printer_.send(statement_);
        });
    }

    // Ends the printer job through the error handler, where a program says its printing is
    // done: everything is delivered when it returns. Polls, ticks, the start of another
    // program and the end push out and end the job too; inside the handler they leave the
    // printer alone, and the end then tries once more without it.
    void endPrinterJob();

    // For handlers that retry without a message: waits one tick; when no key can ever come and
    // the operation has failed again, ends the program with a message (a batch run never hangs).
    void pauseBeforeSilentRetry(const BasicError& error, int attempt);
    // Words added to messages on stderr, such as the record being worked on.
    void setContext(std::string context) { context_ = std::move(context); }
    const std::string& context() const { return context_; }

    // Ends the program (closing what is open on the way out), the printer job first.
    [[noreturn]] void end(int status = 0);
    // Ends the program with a one-line message on stderr and a non-zero status.
    [[noreturn]] void fail(std::string_view message, int status = 2);
    // Starts another program of the current directory in this one's place; error 53 when the
    // file is missing. Returns only by throwing.
    void startProgram(const std::string& fileName);

    // Called when the program ends: shows the last screen, ends the printer job once more.
    void shutdown();
    // The exit status of a program that ended with `status`: not 0 when printer bytes were
    // not delivered, which one line on stderr then says unless a message has said it already.
    int closeDown(int status);

  private:
    template <class Build>
    [[gnu::noinline]] void lprintOwn(Build& build) {
        PrintLine line(1, 80);
        retry([&] {
            printer_.beginInto(line);
            build(line);
            printer_.send(line);
        });
    }
    // The sleep between two polls of a key wait.
    void sleepToTickOrKey();
    void pushPrinter();
    void finishPrinting();
    // What the printer has not delivered, with its failure unless `said` names it already;
    // empty when everything was delivered.
    std::string undeliveredNote(std::string_view said) const;

    std::string programName_;
    bool terminal_ = false;
    std::string terminalProblem_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<KeySource> keys_;
    std::unique_ptr<ProcessHost> host_;
    Screen screen_;
    Keyboard keyboard_;
    Printer printer_;
    Speaker speaker_;
    ErrorHandler handler_;
    std::string context_;
    bool shutDown_ = false;
    int handlerDepth_ = 0;  // how many handlers are running
    bool printingFinished_ = false;
    bool failureReported_ = false;
    std::tm datedOn_{};  // the day dateText_ was made for
    std::string dateText_;
    PrintLine statement_{1, 80};  // the buffer lprint builds its statements in
    bool statementInUse_ = false;
};

}  // namespace console
