#include "runtime/error.h"

#include <unordered_map>

namespace rt {

namespace {

const std::unordered_map<int, const char*>& messages() {
  static const std::unordered_map<int, const char*> table = {
      {err::FileNotFound, "File '%1' does not exist."},
      {err::FileInUse, "File is in use."},
      {err::DataTypeMismatch, "Data type mismatch."},
      {err::Syntax, "Syntax error."},
      {err::InvalidArgument, "Function argument value, type, or count is invalid."},
      {err::VariableNotFound, "Variable '%1' is not found."},
      {err::AliasNotFound, "Alias '%1' is not found."},
      {err::SubscriptOutOfBounds, "Invalid subscript reference."},
      {err::NoTableInUse, "No table is open in the current work area."},
      {err::OperatorMismatch, "Operator/operand type mismatch."},
      {err::FileInUseByOther, "File is in use by another user."},
      {err::RecordInUseByOther, "Record is in use by another user."},
      {err::TableCorrupted,
       "Table '%1' has become corrupted. The table will need to be repaired before using again."},
      {err::NotAnArray, "'%1' is not an array."},
      {err::ArrayDimensions, "Array dimensions are invalid."},
      {err::NestingTooDeep, "Expression is too complex."},
      {err::AccessDenied, "File access is denied."},
      {err::NotADatabase, "File '%1' is not a database."},
      {err::UniqueViolated, "Uniqueness of index %1 is violated."},
      {err::StructuralIndexMissing, "Structural .CDX file is not found."},
      {err::TagNotFound, "Index tag is not found."},
      {err::NoOrder, "Table has no index order set."},
      {err::GroupDamaged, "The saved value group is damaged."},
      {err::NotAvailable, "This command is not available."},
      {err::ClassNotFound, "Class definition %1 is not found."},
      {err::InvalidConnection, "Connection handle is invalid."},
      {err::OdbcError, "Connectivity error: %1"},
      {err::XmlParse, "XML parse error: %1."},
      {err::MissingOperand, "Missing operand."},
      {err::DivisionByZero, "Division by zero."},
      {err::PropertyNotFound, "Property '%1' is not found."},
      {err::UnknownMember, "Unknown member '%1'."},
      {err::StringTooLong, "String is too long to fit."},
      {err::NumericOverflow, "Numeric overflow. Data was lost."},
      {err::InvalidDate, "Date/Datetime evaluated to an invalid value."},
      {err::UnknownCommand, "Unrecognized command verb."},
      {err::Interrupted, "The program was interrupted."},
      {err::EndOfFile, "End of file encountered."},
      {err::RecordOutOfRange, "Record is out of range."},
      {err::TooManyFiles, "Too many files open."},
      {err::FileExists, "File '%1' already exists."},
      {err::AliasInUse, "Alias name is already in use."},
      {err::MemoMissing, "Memo file '%1' is missing or is invalid."},
      {err::BeginningOfFile, "Beginning of file encountered."},
      {err::NotExclusive, "File must be opened exclusively."},
      {err::ReadOnly, "Cannot update the cursor %1, since it is read-only."},
      {err::RecordNotLocked, "Record is not locked."},
      {err::InvalidPath, "Invalid path or file name."},
      {err::NullNotAllowed, "Field %1 does not accept null values."},
      {err::TextNotInCodePage, "The text cannot be written in the code page of table '%1'."},
      {err::HasEffect, "'%1' cannot be used here: it has an effect outside the expression."},
      {err::ProgramNotAllowed,
       "'%1' cannot be run from here: only the procedures of this text and registered procedures can."},
      {err::AmbiguousFileName, "'%1' matches several files that differ only in letter case."},
      {err::UnrecognizedPhrase, "Command contains unrecognized phrase/keyword."},
      {err::SqlColumnNotFound, "SQL: Column '%1' is not found."},
      {err::SqlGroupBy, "SQL: GROUP BY clause is missing or invalid."},
      {err::SqlAmbiguous, "SQL: Ambiguous column name '%1'."},
      {err::SqlUnionColumns, "SQL: SELECT statements have a different number of columns."},
  };
  return table;
}

}  // namespace

std::string errorMessage(int number, std::string_view detail) {
  auto it = messages().find(number);
  std::string text = it != messages().end() ? it->second : "Error " + std::to_string(number) + ".";
  auto pos = text.find("%1");
  if (pos != std::string::npos) text.replace(pos, 2, detail);
  return text;
}

Error::Error(int number, std::string_view detail)
    : Error(Raw{}, number, errorMessage(number, detail), std::string(detail)) {}

Error::Error(Raw, int number, std::string message, std::string detail)
    : std::runtime_error(message), number_(number), message_(std::move(message)), detail_(std::move(detail)) {}

Error Error::withMessage(int number, std::string message, std::string detail) {
  return Error(Raw{}, number, std::move(message), std::move(detail));
}

}  // namespace rt
