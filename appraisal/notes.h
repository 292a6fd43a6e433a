#pragma once
// The printer notes of the computation, defined once: the rejection lines of the input checks
// and the table-error lines of the risk computation. VITA1 prints them; the run record keeps
// their words (the same statements laid out on one unbroken line).
#include <functional>
#include <string>

#include "appraisal/state.h"
#include "console/printer.h"

namespace appraisal {

using Statement = std::function<void(console::PrintLine&)>;

// Calls `send` with each printer statement of the note, in order.
void forEachStatement(const Rejection& rejection,
                      const std::function<void(const Statement&)>& send);
void forEachStatement(const TableError& error, const std::function<void(const Statement&)>& send);

// The note's words: its printed lines without the empty ones, each without its leading and
// trailing blanks, joined by one blank.
std::string noteText(const Rejection& rejection);
std::string noteText(const TableError& error);

}  // namespace appraisal
