#pragma once
// The result codes of the object model's methods. Methods answer 0 or one of these and show no message;
// the application object's errorinfo gives each its text.

namespace model::code {

inline constexpr int Ok = 0;
inline constexpr int InvalidIndex = -2000;  // the row number lies beyond the key array
inline constexpr int NoIndexKey = -2001;    // the table is not open, or nothing is selected
inline constexpr int KeyNotFound = -2002;   // no record has the key of the row
inline constexpr int NoAdds = -5501;        // the collection allows no adds

// Queueing a run.
inline constexpr int NoApplication = -1;        // the application file setting is empty
inline constexpr int NoConfiguration = -2;      // the configuration program setting is empty
inline constexpr int RequestNotFound = -3;
inline constexpr int RunValuesMissing = -5;     // a required run-time value was not given

// The application object's files.
inline constexpr int FileNotOpened = -3000;       // a kind of file the object does not know
inline constexpr int RequestFileMissing = -3001;  // also the folder file's
inline constexpr int JoinFileMissing = -3002;
inline constexpr int DataItemFileMissing = -3003;
inline constexpr int StyleFileMissing = -3004;
inline constexpr int PreferenceFileMissing = -3005;
inline constexpr int NoFileKind = -3010;
inline constexpr int LocationInvalid = -4001;
inline constexpr int PreferenceFileInvalid = -4002;
inline constexpr int ConfigInvalid = -4003;
inline constexpr int AppNameInvalid = -4004;
inline constexpr int ConfigMissing = -4013;
// Storing a record object.
// Storing a data item.
inline constexpr int RecordLocked = -4410;    // the item's record stayed locked by another user
inline constexpr int RecordChanged = -4411;   // another user changed the item's record since it was read
inline constexpr int FileNotOpen = -6000;       // the record object's table is not open
inline constexpr int JoinSameAlias = -6501;     // a relationship from an alias to itself
inline constexpr int JoinOnFile = -6502;        // another relationship joins the same two aliases
inline constexpr int JoinNoAlias1 = -6503;
inline constexpr int JoinNoAlias2 = -6504;
inline constexpr int JoinNoCondition = -6505;
inline constexpr int NoStyleName = -6601;       // no style name, or the placeholder "New Style"
inline constexpr int NoFont = -6602;            // a band's font is empty
inline constexpr int NoSize = -6603;            // a band's size is zero
inline constexpr int NoFolderName = -6701;      // no folder name, or the placeholder "New Group"
inline constexpr int RootReadOnly = -6702;      // the root folder is not stored

// Codes without a text of their own (errorinfo answers "Unspecified Error"):
inline constexpr int SetTableWithoutPreferences = -3006;  // a set's table, while the set table cannot open
inline constexpr int CollectionNotMade = -5002;           // a collection object could not be made
inline constexpr int NobodyLoggedOn = -5003;              // a run is queued only for a logged-on user

}  // namespace model::code
