// Registers the phone-log types (the live log window's model, the collect-logs
// window's view model) with the documents' module.
#pragma once

namespace backend {
void registerLogTypes(const char *module);
}
