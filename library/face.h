// What the tree's own front ends take from a context beyond the public face
// (library/tesseragrapher.h): the library's internal header for them, never included by the
// library's own parts below the face.
#pragma once

#include "library/tesseragrapher.h"

#include <string>

// The last conversion's .ANS moved out of the context, which is left with none: for a front end
// that hands the bytes on as they are, without a copy of them.
std::string takeAns(tg_context* ctx);
