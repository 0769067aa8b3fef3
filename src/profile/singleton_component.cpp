/*
 * Holds the singleton base's non-template parts: readable type names and the removal of a second
 * copy.
 */
#include "profile/singleton_component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/core/log.h"

namespace db {

std::string SingletonComponentBase::TypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free; if it fails, the raw name is
  // used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
  // Drop the namespaces, but not the qualifiers inside template arguments.
  std::size_t end = name.find('<');
  // Searching back from the first '<' turns a::Box<b::Item> into Box<b::Item>.
  std::size_t colons = name.rfind("::", end == std::string::npos ? std::string::npos : end);
  if (colons != std::string::npos && (end == std::string::npos || colons < end)) name.erase(0, colons + 2);
  return name;
}

// The caller must return straight afterwards, since this component goes with its object.
void SingletonComponentBase::DestroyDuplicate() {
  Log::Info("Duplicate Singleton: Destroy " + gameObject()->name());
  scene().DestroyImmediate(gameObject());
}

}  // namespace db
