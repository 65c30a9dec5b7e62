// The window helpers as a program sees them through libquilbase.so: the
// fifteen exports by name and by ordinal, and the viewer's classes there as
// soon as the library is loaded.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "quilbase.h"

namespace {

// An export and the address this test was linked with, which both lookups must return.
struct Export {
  const char* name;
  uint16_t ordinal;
  void* address;
};

TEST(WindowCInterface, TheFifteenExportsAreFoundByNameAndByOrdinal) {
  // The ordinals are stated as numbers and do not follow from a row's place here, so rows can be
  // reordered, while a changed ordinal in the library fails the test.
  const Export kExports[] = {
      {"DB_TABLETOLISTBOX", 90, reinterpret_cast<void*>(&DB_TABLETOLISTBOX)},
      {"DB_DATATOLISTBOX", 91, reinterpret_cast<void*>(&DB_DATATOLISTBOX)},
      {"DB_COLUMNTOCOMBOBOX", 108, reinterpret_cast<void*>(&DB_COLUMNTOCOMBOBOX)},
      {"DB_DATACOLTOCOMBOBOX", 109, reinterpret_cast<void*>(&DB_DATACOLTOCOMBOBOX)},
      {"DB_LOADLISTBOX_TABLES", 57, reinterpret_cast<void*>(&DB_LOADLISTBOX_TABLES)},
      {"DB_LOADLISTBOX_COLUMNS", 58, reinterpret_cast<void*>(&DB_LOADLISTBOX_COLUMNS)},
      {"DB_GETLBITEMLENGTH", 99, reinterpret_cast<void*>(&DB_GETLBITEMLENGTH)},
      {"DB_GETLBITEM", 100, reinterpret_cast<void*>(&DB_GETLBITEM)},
      {"DB_EDITATTACH", 93, reinterpret_cast<void*>(&DB_EDITATTACH)},
      {"DB_EDITDETACH", 94, reinterpret_cast<void*>(&DB_EDITDETACH)},
      {"DB_EDITSDETACH", 95, reinterpret_cast<void*>(&DB_EDITSDETACH)},
      {"DB_EDITSCLEAR", 101, reinterpret_cast<void*>(&DB_EDITSCLEAR)},
      {"DB_EDITSADDTOTABLE", 96, reinterpret_cast<void*>(&DB_EDITSADDTOTABLE)},
      {"DB_EDITSUPDATEROW", 97, reinterpret_cast<void*>(&DB_EDITSUPDATEROW)},
      {"DB_EDITSFROMROW", 98, reinterpret_cast<void*>(&DB_EDITSFROMROW)},
  };
  // RTLD_NOLOAD gives a handle only if the library is in the process already, so the test cannot
  // pass by loading it itself. The handle still counts as a reference, which dlclose gives back.
  void* library = dlopen(QUILBASE_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << "linked, so loaded already";
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(dlsym(library, e.name), e.address);
    EXPECT_EQ(QUIL_GetProcByOrdinal(e.ordinal), e.address);
  }
  dlclose(library);
}

TEST(WindowCInterface, TheViewerClassesAreThereWhenTheLibraryIsLoaded) {
  for (const char* name : {QX_TABLE_CLASS, QX_TABLE_TITLE_CLASS, QX_TABLE_DISPLAY_CLASS}) {
    SCOPED_TRACE(name);
    WNDCLASS registered;
    ASSERT_TRUE(GetClassInfo(nullptr, name, &registered));
    // A class with CS_GLOBALCLASS can be used by every module in the process, not just by the one
    // that registered it.
    EXPECT_NE(registered.style & CS_GLOBALCLASS, 0u);
  }
  // A top-level viewer that gets no TBV_ATTACH: a load has no table to read and answers -1, while
  // TBV_ATTOP still answers 1.
  HWND viewer = CreateWindow(QX_TABLE_CLASS, "", WS_POPUP | QXTBS_RAISEDTITLES, 0, 0, 200, 100,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(SendMessage(viewer, TBV_LOADNEXT, 0, 0), -1) << "not attached";
  EXPECT_EQ(SendMessage(viewer, TBV_ATTOP, 0, 0), 1);
  DestroyWindow(viewer);
}

}  // namespace
