// The file manager's types for the documents, registered in one place.
#pragma once

namespace backend {

void registerFilesTypes(const char *module);

} // namespace backend
