#pragma once

// The reference-counted object that a ClassFactory puts in front of each C++ target.

#include <vector>

#include "platform/com/Members.h"

namespace kmr::platform::com {

class ClassFactory;

// The seven functions of IDispatch, followed by the members' slots.
std::vector<Slot> BuildDualTable(const std::vector<Member>& members);

// The dual interface of a new object, with one reference.
void* NewObject(ClassFactory& factory);

}  // namespace kmr::platform::com
