#include "lv2/ui/UiTurtle.h"

#include <sstream>

#include "lv2/Identity.h"
#include "lv2/Ports.h"

namespace corvane::lv2 {

namespace {

void writeMeterNotification(std::ostream& out, uint32_t port) {
    out << "        ui:plugin <" << kPluginUri << "> ;\n"
        << "        ui:portIndex " << port << " ;\n"
        << "        ui:protocol ui:floatProtocol\n";
}

}  // namespace

// The panel cannot be resized, needs a parent window and the idle calls
// that drive it, and tells the host of its drags when it may.
std::string uiTurtle() {
    std::ostringstream out;
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n"
        << "<" << kUiUri << ">\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
        << "    lv2:optionalFeature ui:noUserResize , ui:touch , ui:resize ;\n"
        << "    lv2:extensionData ui:idleInterface ;\n"
        << "    ui:portNotification [\n";
    writeMeterNotification(out, kMeterLeft);
    out << "    ] , [\n";
    writeMeterNotification(out, kMeterRight);
    out << "    ] .\n";
    return out.str();
}

}  // namespace corvane::lv2
