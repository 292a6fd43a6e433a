#pragma once
// Checks across a whole table set, made before anything is written: that the figures print in
// the report fields that show them, that every M1 row can be evaluated, that the leading
// causes are in order and add up to AGETAB, and that every record an answer record accepted
// by EDT can reach exists and belongs to that person.
#include "tools/problems.h"
#include "tools/tables.h"

namespace tabletools {

void checkTableSet(const TableSet& set, Problems& problems);

}  // namespace tabletools
