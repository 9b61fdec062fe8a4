#include "loader/header.h"

#include "driver/flow.h"

// Until the header reader is written, a chosen picture leads straight back to the help screen.
Stage readPictureHeader() {
    return Stage{startCycle};
}
