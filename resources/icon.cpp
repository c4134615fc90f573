// The application icon, compiled in from icon.xpm.
#include "resources/resources.h"

#include "resources/icon.xpm"

namespace resources {
extern const char* const* const Icon = zorvanka_icon;
}
