// The catalog most tests of the schema layer share: every column type, a
// composite primary key of two and one of three columns, foreign keys with
// every referential option (one on two columns), user-defined indexes and a
// derived table -- once as its file must be, built by hand from the layout,
// and once as a program defines it through the exports.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "include/quilbase.h"
#include "tests/engine/schema/catalog_layout.h"

namespace quil::schema::test {

// The low byte carries the table format and the next byte the index format, so 5 + 256 * 1 is 261,
// and the two Ntx values are 514 and 517. All three fit in int16_t, so the casts in DefineSales
// keep their value.
inline constexpr std::uint16_t kDbase4Ndx = 5 + 256 * 1;
inline constexpr std::uint16_t kDbase3Ntx = 2 + 256 * 2;
inline constexpr std::uint16_t kDbase4Ntx = 5 + 256 * 2;

// The catalog's file.
inline CatalogLayout SalesLayout() {
  // Calls run in file order, and each count is written by hand ahead of its entries. Adding a
  // column, key, index or table means raising the matching count here and making the same change
  // in DefineSales. The 5 in the header covers four base tables and the derived one.
  CatalogLayout f;
  f.Header("SALES", 5);

  f.TableStart(1, kDbase4Ndx, "CUSTOMER", "CUST", "CUSTOMER.DBF", "QXD");
  // These match the three setter calls DefineSales makes for CUSTOMER: character overflows 1,
  // numeric overflows 2, conversion errors 2. The other base tables call no setter, so their 3, 1,
  // 1 are the values expected by default.
  f.Settings(1, 2, 2);
  f.U32("column count", 7);
  f.AutoKey("CUSTNO", 1, 6);
  f.Character("NAME", 2, "none", 30);
  f.Numeric("BALANCE", 3, "0", 10, 2);
  // Plain takes the type code first, then name, position and default; 3 is the code for a date
  // column, as SHIPPED shows again.
  f.Plain(3, "JOINED", 4, "19930327");
  f.Plain(6, "ACTIVE", 5, "T");
  f.Plain(5, "NOTES", 6, "");
  f.Plain(7, "PHOTO", 7, "");
  f.PrimaryKey("CUSTNO");
  f.U32("foreign-key count", 0);
  f.U32("index count", 1);
  f.Index("NAME + JOINED");

  f.TableStart(1, kDbase3Ntx, "PRODUCT", "PROD", "PRODUCT.DBF", "");
  f.Settings(3, 1, 1);
  f.U32("column count", 2);
  f.Character("PRODNO", 1, "", 8);
  f.Numeric("PRICE", 2, "", 8, 2);
  f.PrimaryKey("PRODNO");
  f.U32("foreign-key count", 0);
  f.U32("index count", 0);

  f.TableStart(1, kDbase4Ntx, "ORDERS", "ORD", "ORDERS.DBF", "");
  f.Settings(3, 1, 1);
  f.U32("column count", 5);
  f.Numeric("ORDNO", 1, "", 6, 0);
  f.Numeric("LINE", 2, "", 3, 0);
  f.Numeric("CUSTNO", 3, "", 6, 0);
  f.Character("PRODNO", 4, "", 8);
  f.Numeric("QTY", 5, "1", 5, 0);
  f.PrimaryKey("ORDNO + LINE");
  f.U32("foreign-key count", 2);
  // The options are spelled as numbers, not QXFK_ names, so a changed constant would show up as a
  // difference from this layout. Here 1 | 32 gives 33.
  f.ForeignKey("CUSTNO", 1, 1 | 32, "CUSTOMER");
  f.ForeignKey("PRODNO", 1, 2 | 16 | 64, "PRODUCT");
  f.U32("index count", 1);
  f.Index("PRODNO + QTY");

  f.TableStart(1, kDbase4Ndx, "SHIPMENT", "SHIP", "SHIPMENT.DBF", "");
  f.Settings(3, 1, 1);
  f.U32("column count", 4);
  f.Numeric("ORDNO", 1, "", 6, 0);
  f.Numeric("LINE", 2, "", 3, 0);
  f.Numeric("SHIPNO", 3, "", 4, 0);
  f.Plain(3, "SHIPPED", 4, "");
  f.PrimaryKey("ORDNO + LINE + SHIPNO");
  f.U32("foreign-key count", 1);
  // The 2 counts the columns of the key, which line up with the two-column primary key of ORDERS.
  f.ForeignKey("ORDNO + LINE", 2, 4 | 8, "ORDERS");
  f.U32("index count", 1);
  f.Index("SHIPPED");

  // A derived table starts with 2 instead of 1 and ends here: no settings, columns, keys or
  // indexes follow.
  f.TableStart(2, 0, "BIGORDER", "", "", "", "RESTRICT (ORDERS, QTY > 100)");
  return f;
}

// The same catalog as a program defines it through the exports.
inline QXCATALOG DefineSales(QXUSER user, const std::string& file) {
  const QXCATALOG catalog = DB_CREATECATALOG(user, "SALES", file.c_str());
  // The file name comes before the short name here, the reverse of TableStart.
  QXTABLEDEF t = DB_DEFINETABLE(user, catalog, "CUSTOMER", "CUSTOMER.DBF", "CUST",
                                static_cast<int16_t>(kDbase4Ndx), "QXD");
  int ok = DB_DEFINECOLUMN(user, t, "CUSTNO", QXType_AutoKey, 6, 0, "9", 1);
  // Length, decimals and default come before the position here, while the layout helpers take the
  // position right after the name.
  ok &= DB_DEFINECOLUMN(user, t, "NAME", QXType_Character, 30, 0, "none", 2);
  ok &= DB_DEFINECOLUMN(user, t, "BALANCE", QXType_Numeric, 10, 2, "0", 3);
  ok &= DB_DEFINECOLUMN(user, t, "JOINED", QXType_Date, 0, 0, "19930327", 4);
  ok &= DB_DEFINECOLUMN(user, t, "ACTIVE", QXType_Logical, 0, 0, "T", 5);
  // The null default here and the empty one for PHOTO both correspond to an empty default in the
  // layout.
  ok &= DB_DEFINECOLUMN(user, t, "NOTES", QXType_Memo, 0, 0, nullptr, 6);
  ok &= DB_DEFINECOLUMN(user, t, "PHOTO", QXType_Binary, 0, 0, "", 7);
  ok &= DB_DEFINEPK(user, t, "CUSTNO");
  // Lower case on purpose: the layout holds NAME + JOINED, so the two agree only if the names are
  // stored in upper case.
  ok &= DB_DEFINEINDEX(user, t, "name + joined");
  ok &= DB_SETCHARACTEROVERFLOWS(user, t, 1);
  ok &= DB_SETNUMERICOVERFLOWS(user, t, 2);
  ok &= DB_SETCONVERSIONERRORS(user, t, 2);

  t = DB_DEFINETABLE(user, catalog, "PRODUCT", "PRODUCT.DBF", "PROD",
                     static_cast<int16_t>(kDbase3Ntx), nullptr);
  ok &= DB_DEFINECOLUMN(user, t, "PRODNO", QXType_Character, 8, 0, "", 1);
  ok &= DB_DEFINECOLUMN(user, t, "PRICE", QXType_Numeric, 8, 2, "", 2);
  ok &= DB_DEFINEPK(user, t, "PRODNO");

  // Parents are defined before the tables that refer to them: CUSTOMER and PRODUCT before ORDERS,
  // ORDERS before SHIPMENT.
  t = DB_DEFINETABLE(user, catalog, "ORDERS", "ORDERS.DBF", "ORD", static_cast<int16_t>(kDbase4Ntx),
                     "");
  ok &= DB_DEFINECOLUMN(user, t, "ORDNO", QXType_Numeric, 6, 0, "", 1);
  ok &= DB_DEFINECOLUMN(user, t, "LINE", QXType_Numeric, 3, 0, "", 2);
  ok &= DB_DEFINECOLUMN(user, t, "CUSTNO", QXType_Numeric, 6, 0, "", 3);
  ok &= DB_DEFINECOLUMN(user, t, "PRODNO", QXType_Character, 8, 0, "", 4);
  ok &= DB_DEFINECOLUMN(user, t, "QTY", QXType_Numeric, 5, 0, "1", 5);
  // Written without blanks, while the layout expects ORDNO + LINE.
  ok &= DB_DEFINEPK(user, t, "ORDNO+LINE");
  ok &= DB_DEFINEFK(user, t, "CUSTNO", "CUSTOMER", QXFK_UpdateCascade | QXFK_DeleteRestrict);
  ok &= DB_DEFINEFK(user, t, "PRODNO", "PRODUCT",
                    QXFK_UpdateSetDefault | QXFK_DeleteSetDefault | QXFK_NullsAllowed);
  ok &= DB_DEFINEINDEX(user, t, "PRODNO + QTY");

  t = DB_DEFINETABLE(user, catalog, "SHIPMENT", "SHIPMENT.DBF", "SHIP",
                     static_cast<int16_t>(kDbase4Ndx), nullptr);
  ok &= DB_DEFINECOLUMN(user, t, "ORDNO", QXType_Numeric, 6, 0, "", 1);
  ok &= DB_DEFINECOLUMN(user, t, "LINE", QXType_Numeric, 3, 0, "", 2);
  ok &= DB_DEFINECOLUMN(user, t, "SHIPNO", QXType_Numeric, 4, 0, "", 3);
  ok &= DB_DEFINECOLUMN(user, t, "SHIPPED", QXType_Date, 0, 0, "", 4);
  ok &= DB_DEFINEPK(user, t, "ORDNO + LINE + SHIPNO");
  ok &= DB_DEFINEFK(user, t, "ORDNO + LINE", "ORDERS", QXFK_UpdateRestrict | QXFK_DeleteCascade);
  ok &= DB_DEFINEINDEX(user, t, "SHIPPED");

  // Comparing with 0 turns the result into 0 or 1, since a nonzero value with a clear low bit
  // would otherwise wipe out ok. One failed call anywhere above leaves ok at 0.
  ok &= DB_DEFINEDERIVEDTABLE(user, catalog, "BIGORDER", "RESTRICT (ORDERS, QTY > 100)") != 0;
  // EXPECT_EQ records a failure but does not stop, so the caller gets the catalog value even then.
  EXPECT_EQ(ok, 1);
  return catalog;
}

}  // namespace quil::schema::test
