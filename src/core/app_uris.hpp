/*
 * Pairs a customer with either a build or a module, as immutable-looking value records that can be
 * compared, printed, hashed and described for JSON. Each record's member list names its accessors,
 * so generic JSON code can work from that list without reaching the private fields. The hash
 * specializations stand after the namespace, once both record types are complete.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>

#include "core/build_descriptor.hpp"
#include "core/module_descriptor.hpp"
#include "port/customer_id.hpp"
#include "util/json_record.hpp"

// The parameter records that the service's application addresses declare.
namespace ostrevane::core {

// A build of a customer.
class BuildParam {
 public:
  // Both arguments are taken by value and moved on, so a caller that passes temporaries avoids a
  // copy.
  BuildParam(port::CustomerId customer, BuildDescriptor build)
      : m_customer(std::move(customer)), m_build(std::move(build)) {}

  const port::CustomerId& customer() const noexcept { return m_customer; }
  const BuildDescriptor& build() const noexcept { return m_build; }

  // "BuildParam(customer=<uuid>, build=BuildDescriptor(...))".
  std::string toString() const;

  // The JSON members, in declaration order.
  static constexpr auto jsonMembers() {
    // Each entry ties a JSON name to a pointer to the accessor, so renaming the accessor leaves
    // the JSON name as it is.
    return std::tuple{util::member("customer", &BuildParam::customer),
                      util::member("build", &BuildParam::build)};
  }

  // Compares the customer first and then the build; a field added below joins the comparison by
  // itself, but not the hash or the text.
  bool operator==(const BuildParam&) const = default;

 private:
  port::CustomerId m_customer;
  BuildDescriptor m_build;
};

// A module summary of a customer.
class ModuleSummaryParam {
 public:
  ModuleSummaryParam(port::CustomerId customer, ModuleDescriptor module)
      : m_customer(std::move(customer)), m_module(std::move(module)) {}

  const port::CustomerId& customer() const noexcept { return m_customer; }
  const ModuleDescriptor& module() const noexcept { return m_module; }

  // "ModuleSummaryParam(customer=<uuid>, module=ModuleDescriptor(...))".
  std::string toString() const;

  // The JSON members, in declaration order.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("customer", &ModuleSummaryParam::customer),
                      util::member("module", &ModuleSummaryParam::module)};
  }

  bool operator==(const ModuleSummaryParam&) const = default;

 private:
  port::CustomerId m_customer;
  ModuleDescriptor m_module;
};

}  // namespace ostrevane::core

// Lets the record serve as a key in unordered containers. The specialization must be declared
// before anything uses the hash, so it belongs in this header.
template <>
struct std::hash<ostrevane::core::BuildParam> {
  std::size_t operator()(const ostrevane::core::BuildParam& param) const noexcept;
};

template <>
struct std::hash<ostrevane::core::ModuleSummaryParam> {
  // Being noexcept, the call ends the program if hashing a member throws.
  std::size_t operator()(const ostrevane::core::ModuleSummaryParam& param) const noexcept;
};
