#pragma once

// The catalogue of the component types that templates can name, for content authors: every
// registered type with its authored fields, their kinds and default values, as Markdown. It is
// made from the component registry and each type's field list, so it cannot drift from what
// the template reader accepts.

#include <ostream>

namespace brivok {

// Writes the catalogue of the types registered so far. Needs an engine (it makes one
// component of each type, on an inactive object, to read its defaults).
void WriteComponentCatalogue(std::ostream& out);

}  // namespace brivok
