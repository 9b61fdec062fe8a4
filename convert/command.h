// tesseragrapher convert [OPTION]... PICTURE...: pictures in, ANSI pictures out, on the
// interactive program's own code, through the picture pipeline's face.
#pragma once

// argv[0] is "convert"; gives the exit status.
int runConvert(int argc, char** argv);
