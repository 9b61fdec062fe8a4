// File names in messages, quoted as the shell would need them typed and as GNU tools print
// them: a plain name as it is, one with spaces or shell characters in single quotes, and the
// bytes a terminal would act on (control characters, bytes that are not UTF-8) as $'\033'
// escapes, so that no name printed by any command or host ever reaches a terminal raw.
#pragma once

#include <string>
#include <string_view>

// `name` ready for a message: "photo.jpg", "'my photo.jpg'", "'x'$'\033'']0;t'$'\a''.gif'".
std::string quoteName(std::string_view name);

// "program: NAME: reason", the GNU form of a message about a file, the name quoted.
std::string fileMessage(std::string_view program, std::string_view name, std::string_view why);
