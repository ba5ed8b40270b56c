#pragma once

#include <QString>

namespace tapemill {

// The base address of the product web site in the edition's language; page
// names are appended to it directly.
QString GetSiteBase();

} // namespace tapemill
