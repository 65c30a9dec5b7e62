// CatalogLock: the advisory lock that keeps two processes from opening one
// catalog (and so restructuring the same files under the same temporary
// names) at the same time, and from writing a catalog file while another
// process opens it.
//
// The lock is an exclusive flock on a lock file beside the catalog file: its
// name with the extension replaced by ".lck" (SALES.SC -> SALES.lck). The
// lock file is made by the first holder and removed by the holder as it
// lets go, while it still holds the lock; whoever locks a file checks that
// it is still the one of that name, and tries again when it is not (it was
// removed in between), so the removal never lets two holders in. The
// system drops the lock when its holder ends, however it ends (a lock file
// may then stay behind, and is used again).
//
// Within one process the sessions share one in-memory catalog and one call
// runs at a time, so a second holder here could only be a call that runs
// while the first one yields (at a busy tick): it is refused at once instead
// of waiting for itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "frame/frame.h"

namespace quil::schema {

class CatalogLock {
 public:
  // Takes the lock of `catalog_file`. While another process holds it,
  // `waiting` is called between tries (the caller's busy tick), with a short
  // pause after each. Fails with kBusy when this process already holds it,
  // and with kIoError when the lock file cannot be made or opened.
  static StatusOr<std::unique_ptr<CatalogLock>> Acquire(std::string_view catalog_file,
                                                        const std::function<void()>& waiting);
  // Takes the lock only when nobody holds it: nullptr (and no failure) when
  // another process does. kBusy and kIoError as for Acquire.
  static StatusOr<std::unique_ptr<CatalogLock>> TryAcquire(std::string_view catalog_file);

  // Releases the lock.
  ~CatalogLock();
  CatalogLock(const CatalogLock&) = delete;
  CatalogLock& operator=(const CatalogLock&) = delete;

  // The lock file as the engine names it.
  const std::string& file() const { return file_; }

  // Only TryAcquire makes locks (the key is private to it).
  class Key {
    friend class CatalogLock;
    Key() = default;
  };
  CatalogLock(Key, std::string file, std::string system_path, int descriptor)
      : file_(std::move(file)), system_path_(std::move(system_path)), descriptor_(descriptor) {}

 private:
  std::string file_;
  std::string system_path_;
  int descriptor_;
};

// CatalogPresence: the mark a process leaves on a catalog while it has the
// catalog open, so that another process can tell whether it is alone (the
// desk packs its tables at exit only then). The mark is a shared lock on
// the catalog file itself, an open-file-description lock: it stays however
// the process opens and closes the file meanwhile, conflicts with the marks
// of every other description -- other processes' -- and goes when its
// holder closes it or ends, however it ends. The catalog file is never
// locked exclusively, so marks keep nobody from reading or opening.
class CatalogPresence {
 public:
  // The mark on `catalog_file`; nullptr when the file cannot be opened or
  // locked (the process then leaves no mark).
  static std::unique_ptr<CatalogPresence> Take(std::string_view catalog_file);
  // Whether a process other than the caller's holds a mark on the catalog
  // file, for a process that has none of its own. False when the file
  // cannot be opened or asked.
  static bool HeldByAnyone(std::string_view catalog_file);

  ~CatalogPresence();
  CatalogPresence(const CatalogPresence&) = delete;
  CatalogPresence& operator=(const CatalogPresence&) = delete;

  // Whether another process holds a mark on the catalog file. True also
  // when the file of the catalog's name is no longer the one marked (it was
  // replaced): the other processes' marks are then out of sight.
  bool HeldByOthers() const;

  class Key {
    friend class CatalogPresence;
    Key() = default;
  };
  CatalogPresence(Key, std::string system_path, int descriptor)
      : system_path_(std::move(system_path)), descriptor_(descriptor) {}

 private:
  std::string system_path_;
  int descriptor_;
};

}  // namespace quil::schema
