// The catalog-file reader on arbitrary bytes, read as the catalog SALES. A
// file that reads is written back to bytes, read again and written again:
// the two writes must be equal, or a definition survived one read but not
// the next. The sanitizers judge the rest.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "frame/frame.h"
#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_support.h"
#include "include/quilbase.h"
#include "schema/schema.h"

namespace {

using quil::schema::CatalogRecord;

using quil::fuzz::FuzzSession;

// The catalog read from `bytes`, in the handle space; 0 when refused.
quil::frame::Handle Read(std::span<const std::uint8_t> bytes) {
  auto record = std::make_unique<CatalogRecord>();
  if (!quil::schema::StartCatalog(*record, "SALES", "SALES.SC").ok()) __builtin_trap();
  CatalogRecord* catalog = record.get();
  const quil::frame::Handle handle = quil::frame::GlobalHandles().Add(std::move(record));
  quil::schema::MemorySource source(bytes);
  if (!quil::schema::ReadCatalogFrom(FuzzSession(), *catalog, source, "SALES.SC").ok()) {
    quil::frame::GlobalHandles().Remove(handle);
    return 0;
  }
  return handle;
}

// The catalog's file as one string; false when it cannot be written.
bool Bytes(quil::frame::Handle handle, std::string& out) {
  const auto* catalog = quil::frame::GlobalHandles().Find<CatalogRecord>(handle);
  quil::StatusOr<std::vector<std::string>> pieces = quil::schema::CatalogFileBytes(*catalog);
  if (!pieces.ok()) return false;
  out.clear();
  for (const std::string& piece : pieces.value())
    out += piece;
  return true;
}

std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSession();  // Made once, before the records are counted.
  const std::size_t live = quil::frame::GlobalHandles().live_count();
  const quil::frame::Handle first = Read({data, size});
  std::string written;
  if (first != 0 && Bytes(first, written)) {
    const quil::frame::Handle second = Read(AsBytes(written));
    if (second == 0) __builtin_trap();  // Our own file was refused.
    std::string again;
    if (!Bytes(second, again) || again != written) __builtin_trap();
    quil::schema::ReleaseCatalog(second);
  }
  if (first != 0) quil::schema::ReleaseCatalog(first);
  if (quil::frame::GlobalHandles().live_count() != live) __builtin_trap();  // A record leaked.
  FuzzSession().warnings().Clear();
  return 0;
}
