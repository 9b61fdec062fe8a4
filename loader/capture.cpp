#include "loader/capture.h"

#include "viewer/overview.h"

// Until the decoder hand-off is written, the overview starts on whatever the screen holds.
Stage decodeAndCapture() { return Stage{startOverview}; }
