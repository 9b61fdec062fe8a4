/*
 * Gives callers one shared match table, either filled on the first call or already built into the
 * program.
 */
#include "colour/colour_table.h"

#ifdef TG_COLOUR_TABLE_AT_START

const EveryColourMatch& everyColourMatch() {
    static EveryColourMatch table;
    // The initialiser of a static runs once, even when threads race here, so the table is filled
    // before anyone gets it.
    static const bool made = (matchEveryColour(table), true);
    (void)made;
    return table;
}

#else

const EveryColourMatch& everyColourMatch() {
    return builtColourMatch;
}

#endif
