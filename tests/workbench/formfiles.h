#pragma once
// PDF forms for the form-fill panel's tests, made with reportlab.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/programs.h"

namespace workbench::testing {

// A one-page PDF form with text fields of these names, in this order (none: a PDF without a form).
inline void makePdf(const std::string& path, const std::vector<std::string>& fields) {
  std::vector<std::string> args{path};
  args.insert(args.end(), fields.begin(), fields.end());
  const kvtest::ProgramRun run = kvtest::runPythonCode(
      "import sys\nfrom reportlab.pdfgen import canvas\nc = canvas.Canvas(sys.argv[1])\nc.drawString(50, 780, 'Form')\n"
      "y = 720\nfor n in sys.argv[2:]:\n  c.acroForm.textfield(name=n, x=50, y=y, width=200, height=20)\n  y -= 30\nc.save()\n",
      args);
  ASSERT_EQ(run.status, 0) << run.output;
}

}  // namespace workbench::testing
