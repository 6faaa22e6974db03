// The interface description language text of the type library, written from the member table:
// the library, the eight enumerations, IPlotvane with every member in function-table order,
// the event interface and the Draw class. The Windows build turns it into the .tlb, the C
// header and the GUID file; nothing else spells the interface out a second time.
//
//   std::string idl = pv::TypeLibIdl();
//   // ... [propget, id(16), helpstring("The x-coordinate of the centre of a pie chart.")]
//   //     HRESULT CenterX([out, retval] long* Value);
#pragma once

#include <string>

namespace pv {

std::string TypeLibIdl();

}  // namespace pv
