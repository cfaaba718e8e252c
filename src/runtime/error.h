#pragma once
// Errors of the run time: each carries the platform's error number and its message text, so that
// error traps, AERROR() and the system's own handlers can react to the number.

#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

// Error numbers the system reacts to. The list grows with the run time; the text of each is in error.cpp.
namespace err {
inline constexpr int FileNotFound = 1;            // File '%1' does not exist.
inline constexpr int FileInUse = 3;               // File is in use.
inline constexpr int DataTypeMismatch = 9;        // Data type mismatch.
inline constexpr int Syntax = 10;                 // Syntax error.
inline constexpr int InvalidArgument = 11;        // Function argument value, type, or count is invalid.
inline constexpr int VariableNotFound = 12;       // Variable '%1' is not found.
inline constexpr int AliasNotFound = 13;          // Alias '%1' is not found.
inline constexpr int NoTableInUse = 52;           // No table is open in the current work area.
inline constexpr int OperatorMismatch = 107;      // Operator/operand type mismatch.
inline constexpr int FileInUseByOther = 108;      // File is in use by another user.
inline constexpr int RecordInUseByOther = 109;    // Record is in use by another user.
inline constexpr int TableCorrupted = 114;        // Table '%1' has become corrupted.
inline constexpr int ArrayDimensions = 230;       // Array dimensions are invalid.
inline constexpr int SubscriptOutOfBounds = 31;   // Invalid subscript reference.
inline constexpr int NotAnArray = 176;            // '%1' is not an array.
inline constexpr int NestingTooDeep = 1009;       // Expression is too complex.
inline constexpr int AccessDenied = 1705;         // File access is denied.
inline constexpr int NotADatabase = 1552;         // File '%1' is not a database.
inline constexpr int UniqueViolated = 1884;       // Uniqueness of index %1 is violated.
inline constexpr int GroupDamaged = 1920;         // The saved value group is damaged.
inline constexpr int NotAvailable = 1999;         // This command is not available.
inline constexpr int ClassNotFound = 1733;        // Class definition %1 is not found.
inline constexpr int InvalidConnection = 1466;    // Connection handle is invalid.
inline constexpr int OdbcError = 1526;            // Connectivity error: %1
inline constexpr int XmlParse = 2034;             // XML parse error: %1.
inline constexpr int MissingOperand = 1231;       // Missing operand.
inline constexpr int DivisionByZero = 1307;       // Division by zero.
inline constexpr int PropertyNotFound = 1734;     // Property '%1' is not found.
inline constexpr int UnknownMember = 1925;        // Unknown member '%1'.
inline constexpr int StringTooLong = 1903;        // String is too long to fit.
inline constexpr int NumericOverflow = 39;        // Numeric overflow. Data was lost.
inline constexpr int InvalidDate = 2034;          // Date/Datetime evaluated to an invalid value.
inline constexpr int UnknownCommand = 16;         // Unrecognized command verb.
inline constexpr int Interrupted = 1998;          // The program was interrupted.
// Tables, work areas and locks.
inline constexpr int EndOfFile = 4;               // End of file encountered.
inline constexpr int RecordOutOfRange = 5;        // Record is out of range.
inline constexpr int TooManyFiles = 6;            // Too many files open.
inline constexpr int FileExists = 7;              // File '%1' already exists.
inline constexpr int AliasInUse = 24;             // Alias name is already in use.
inline constexpr int MemoMissing = 41;            // Memo file '%1' is missing or is invalid.
inline constexpr int BeginningOfFile = 38;        // Beginning of file encountered.
inline constexpr int NotExclusive = 110;          // File must be opened exclusively.
inline constexpr int ReadOnly = 111;              // Cannot update the cursor %1, since it is read-only.
inline constexpr int RecordNotLocked = 130;       // Record is not locked.
inline constexpr int InvalidPath = 202;           // Invalid path or file name.
inline constexpr int NullNotAllowed = 1581;       // Field %1 does not accept null values.
inline constexpr int TextNotInCodePage = 3001;    // The text cannot be written in the code page of table '%1'.
inline constexpr int HasEffect = 3002;            // '%1' cannot be used here: it has an effect outside ...
inline constexpr int ProgramNotAllowed = 3003;    // '%1' cannot be run from here: ...
inline constexpr int AmbiguousFileName = 3004;    // '%1' matches several files that differ only in letter case.
// SQL statements.
inline constexpr int UnrecognizedPhrase = 36;     // Command contains unrecognized phrase/keyword.
inline constexpr int SqlColumnNotFound = 1806;    // SQL: Column '%1' is not found.
inline constexpr int SqlGroupBy = 1807;           // SQL: GROUP BY clause is missing or invalid.
inline constexpr int SqlAmbiguous = 1832;         // SQL: Ambiguous column name '%1'.
inline constexpr int SqlUnionColumns = 1808;      // SQL: SELECT statements have a different number of columns.
inline constexpr int StructuralIndexMissing = 1707;  // Structural .CDX file is not found.
inline constexpr int TagNotFound = 1683;             // Index tag is not found.
inline constexpr int NoOrder = 26;                   // Table has no index order set.
}  // namespace err

class Error : public std::runtime_error {
 public:
  // An error with its number and the platform's text for it, "%1" replaced by `detail`.
  explicit Error(int number, std::string_view detail = {});
  // An error with its number and a message of the caller's own, about `detail` when it names something.
  static Error withMessage(int number, std::string message, std::string detail = {});

  int number() const noexcept { return number_; }
  const std::string& message() const noexcept { return message_; }
  // The name the error is about (file, variable, alias), when it has one.
  const std::string& detail() const noexcept { return detail_; }

 private:
  struct Raw {};
  Error(Raw, int number, std::string message, std::string detail);
  int number_;
  std::string message_;
  std::string detail_;
};

// The platform's message for an error number, "%1" replaced by `detail`.
std::string errorMessage(int number, std::string_view detail = {});

}  // namespace rt
