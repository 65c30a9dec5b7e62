// The support desk's own texts: captions, messages and hints, exactly as the
// desk shows them. Texts the desk adds to mend a fault (refusals of values
// it cannot store, the row a command works on) are here too, beside the
// ones they stand next to.
#pragma once

namespace desk::msg {

// Captions.
inline constexpr char kServica[] = "Servica";
inline constexpr char kStartupError[] = "ERROR!";
inline constexpr char kInvalidNumberCaption[] = "Invalid Number";
inline constexpr char kNoNumberCaption[] = "No Number";
inline constexpr char kConfirmModify[] = "Confirm Modify";
inline constexpr char kConfirmDelete[] = "Confirm Delete";
inline constexpr char kModifyError[] = "Modify Error";
inline constexpr char kMainWindowName[] = "MainWindow";

// Start-up.
inline constexpr char kCouldNotLoadCatalog[] = "Could not Load Catalog!";
inline constexpr char kCouldNotOpenCatalog[] = "Could not open Catalog!";
inline constexpr char kCouldNotOpenServica[] = "Could not open Servica File!";
inline constexpr char kCouldNotOpenSoftware[] = "Could not open Software File!";
inline constexpr char kCouldNotOpenHardware[] = "Could not open Hardware File!";
inline constexpr char kCouldNotOpenContact[] = "Could not open Contact File!";
inline constexpr char kCouldNotOpenEquipment[] = "Could not open Equipment File!";
inline constexpr char kCouldNotOpenHistory[] = "Could not open History File!";
inline constexpr char kCouldNotOpenAnswer[] = "Could not open Answer File!";
inline constexpr char kTimerError[] = "ERROR SETTING TIMER";
inline constexpr char kNoDeviceContext[] = "Cannot get a device context.";

// The request commands.
inline constexpr char kNumberMustBeUnique[] = "Number must be Unique!";
inline constexpr char kMustEnterNumber[] = "Must enter a number";
inline constexpr char kNumberMustBeDigits[] = "The request number must be 1 to 5 digits.";
inline constexpr char kNumbersUsedUp[] =
    "Request number 99999 has been given: the Number field holds no larger one. Move or "
    "delete the highest-numbered requests, or type a free number.";
inline constexpr char kEntryAdded[] = "Entry Added to Servica Database.";
inline constexpr char kEntryAddError[] = "Error Adding Entry to Servica Database.";
inline constexpr char kModifyQuestion[] = "Modify this database entry?";
inline constexpr char kEntryModified[] = "Entry Modified in Servica Database.";
inline constexpr char kCouldNotModify[] = "Could Not Modify Entry";
inline constexpr char kDeleteQuestion[] = "Delete this database entry?";
inline constexpr char kHistoryAdded[] = "Entry Added to History Database.";
inline constexpr char kHistoryAddError[] = "Error Adding Entry to History Database.";
inline constexpr char kNoLoadedRequest[] =
    "No request is loaded: choose one in the list (double-click it or press Enter) first.";
inline constexpr char kLoadedRowIsHistory[] =
    "The fields show a request of the history; only an open request can be changed or moved.";
inline constexpr char kNoLoadedEntry[] =
    "No entry is loaded: choose one in the list (double-click it or press Enter) or add one "
    "first.";

// The request intake.
inline constexpr char kAutoAnswerTimerCaption[] = "Servica: AutoAnswer Timer";
inline constexpr char kLaterAdded[] = "Entry Added to Answer Later Database.";
inline constexpr char kLaterAddError[] = "Error Adding Entry to Answer Later Database.";
// The status line after the answers ("  " empties it, as it always has) and
// after an Answer Later that could not store the request, whose files then
// stay for the next poll.
inline constexpr char kIntakeDone[] = "  ";
inline constexpr char kRequestKept[] = "Request not saved; it will be offered again.";

// A value the set expression cannot carry: "{field}" is the field's name.
inline constexpr char kCaretRefused[] = "The {field} cannot hold the character \"^\".";

// The search dialog.
inline constexpr char kSearchCaption[] = "Servica: Search";
inline constexpr char kMustEnterSearchText[] = "Must Enter Search Text";
inline constexpr char kMustCheckSearchField[] = "Must Check Search Field";
inline constexpr char kNoMatchFound[] = "    No Match Found.";
inline constexpr char kSearchTextField[] = "search text";  // For kCaretRefused.

// The maintenance dialog.
inline constexpr char kAddCaption[] = "Servica: Add";
inline constexpr char kDeleteCaption[] = "Servica: Delete";
inline constexpr char kMustEnterText[] = "Must Enter Text";
inline constexpr char kMustSelectItem[] = "Must Select Listbox Item";
inline constexpr char kCategoryField[] = "category";  // For kCaretRefused.

// The export dialog.
inline constexpr char kExportCaption[] = "Servica: Export";
inline constexpr char kMustEnterFilename[] = "Must Enter Filename";
inline constexpr char kOverwriteQuestion[] = "Overwrite Existing File?";
inline constexpr char kOverwriteCaption[] = "Export File";

// The about box.
inline constexpr char kAboutCaption[] = "About Servica";
inline constexpr char kAboutProgram[] = "Servica Ver 1.1";
inline constexpr char kAboutPurpose[] = "The support desk";
inline constexpr char kFreeMemory[] = "Free Memory: %ld K";
inline constexpr char kFreeMemoryBanked[] = "%ld K below, %ld K above";
inline constexpr char kFreeResources[] = "Free Resources: %i%%";

// The reports: the printing dialog's texts, the page titles, and the
// caption of the report's error box.
inline constexpr char kPrintingSearchMatch[] = "Printing: Search Match";
inline constexpr char kPrintingServica[] = "Printing: Servica";
inline constexpr char kPrintingContacts[] = "Printing: Contacts";
inline constexpr char kPrintingEquipment[] = "Printing: Equipment";
inline constexpr char kPrintingHistoryMatch[] = "Printing: History Search Match";
inline constexpr char kPrintingHistory[] = "Printing: History";
inline constexpr char kContactsTitle[] = "Servica Contacts";
inline constexpr char kEquipmentTitle[] = "Servica: Equipment";
inline constexpr char kHistoryTitle[] = "Servica: History";
inline constexpr char kReportErrorCaption[] = "System Error";

// Focus hints of the status line.
inline constexpr char kHintNumber[] = "Enter Request ID number";
inline constexpr char kHintDescription[] = "Enter Problem Information";
inline constexpr char kHintFix[] = "Enter how request was corrected";
inline constexpr char kHintCategory[] = "Select Catagory for Request";
inline constexpr char kHintDate[] = "Enter Date";
inline constexpr char kHintCompleted[] = "Enter if complete (Yes/No)";
inline constexpr char kHintAssignedDate[] = "Enter Date assigned";
inline constexpr char kHintAssigned[] = "Enter person request assigned to";
inline constexpr char kHintOriginator[] = "Enter person requesting help";
inline constexpr char kHintUrgency[] = "Enter urgency of request";
inline constexpr char kHintCompletedDate[] = "Enter Date completed";

// The equipment and contacts windows.
inline constexpr char kEquipmentAdded[] = "Entry Added to Equipment Database.";
inline constexpr char kEquipmentAddError[] = "Error Adding Entry to Equipment Database.";
inline constexpr char kEquipmentModified[] = "Entry Modified in Equipment Database.";
inline constexpr char kContactAdded[] = "Entry Added to Contact Database.";
inline constexpr char kContactAddError[] = "Error Adding Entry to Contact Database.";
inline constexpr char kContactModified[] = "Entry Modified in Contact Database.";

}  // namespace desk::msg
