// The request client's texts: captions and messages exactly as the user sees
// them.
#pragma once

namespace summona::msg {

// Start-up.
inline constexpr char kNoLoadCatalog[] = "Could not Load Catalog!";
inline constexpr char kNoOpenCatalog[] = "Could not open Catalog!";
inline constexpr char kCatalogCaption[] = "ERROR!";
inline constexpr char kNoCategoryTable[] = "Could not open Catagory File!";
inline constexpr char kCategoryCaption[] = "Summona Error!";

// The main window.
inline constexpr char kOutOfMemory[] = "Out of memory.";
inline constexpr char kNoDeviceContext[] = "Cannot get a device context.";
inline constexpr char kWindowCaption[] = "MainWindow";
inline constexpr char kProblemLabel[] = "Problem &Description:";
inline constexpr char kFromLabel[] = "&From:";
inline constexpr char kCategoryLabel[] = "&Catagory";

// Send.
inline constexpr char kBusy[] = "      Request Not Sent!\n Try again in a few minutes";
inline constexpr char kBusyCaption[] = "Servica: Busy";
inline constexpr char kSent[] = "Request sent to Servica";
inline constexpr char kSendCaption[] = "Summona: Send";
// A request file could not be made, written or put in place ({code}: the
// system's error code); nothing of the request is left behind.
inline constexpr char kNotSent[] =
    "      Request Not Sent!\n The request files could not be written (error {code}).";

// The printout.
inline constexpr char kReportErrorCaption[] = "System Error";
inline constexpr char kPrintingGeneric[] = "SUMMONA - Printing generic";
inline constexpr char kPrinting[] = "Printing: Summona";
inline constexpr char kPrintTitle[] = "Summona Help Request";
inline constexpr char kPrintSent[] = "Date/Time Sent:";
inline constexpr char kPrintFrom[] = "From:";
inline constexpr char kPrintCategory[] = "Catagory:";
inline constexpr char kPrintDescription[] = "Description:";

}  // namespace summona::msg
