"""Lays a report's HTML page out in headless Chromium and compares it with the PDF of the same report: the
page count, every word's box inside its page, and every word where the PDF prints it, within 1 pt.

A copy of the page gets a script at its end that writes, once the browser has laid the page out, each page's
size and the box of every word of every text (relative to its page, in CSS pixels) into the document;
Chromium's --dump-dom prints the document after that. The PDF's words come from pdftotext -bbox.

usage: browser.py HTML_FILE PDF_FILE WORK_FOLDER
Prints OK, or what is wrong (exit status 1)."""
import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

page_file, pdf_file, work = sys.argv[1], sys.argv[2], sys.argv[3]
problems = []
TOLERANCE = 1.0  # points
PT = 72 / 96  # points per CSS pixel

MEASURE = """<script>
(function () {
  var out = [];
  document.querySelectorAll('.page').forEach(function (page, n) {
    var p = page.getBoundingClientRect();
    var words = [];
    page.querySelectorAll('.t').forEach(function (t) {
      var walker = document.createTreeWalker(t, NodeFilter.SHOW_TEXT);
      for (var node = walker.nextNode(); node; node = walker.nextNode()) {
        var re = /\\S+/g, m;
        while ((m = re.exec(node.data)) !== null) {
          var r = document.createRange();
          r.setStart(node, m.index);
          r.setEnd(node, m.index + m[0].length);
          var b = r.getBoundingClientRect();
          // A word its box cuts off (a field printed narrower than its text) counts where it is seen.
          var box = t.getBoundingClientRect(), cut = getComputedStyle(t).overflow === 'hidden';
          var right = cut ? Math.min(b.right, box.right) : b.right;
          if (right <= b.left) continue;
          words.push([m[0], b.left - p.left, b.top - p.top, right - p.left, b.bottom - p.top]);
        }
      }
    });
    out.push({width: p.width, height: p.height, words: words});
  });
  var pre = document.createElement('pre');
  pre.id = 'kv-boxes';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
})();
</script>"""


def browser_pages():
    copy = os.path.join(work, "measured.html")
    text = open(page_file, encoding="utf-8").read()
    with open(copy, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", MEASURE + "\n</body>"))
    chromium = shutil.which("chromium")
    run = subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                          "--user-data-dir=" + os.path.join(work, "profile"), "--virtual-time-budget=10000",
                          "--dump-dom", "file://" + os.path.abspath(copy)],
                         capture_output=True, text=True, timeout=240)
    found = re.search(r'<pre id="kv-boxes">(.*?)</pre>', run.stdout, re.S)
    if not found:
        problems.append(f"the browser wrote no boxes (exit {run.returncode}): {run.stderr[-400:]}")
        return []
    return json.loads(found.group(1).replace("&quot;", '"').replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&"))


def pdf_pages():
    out = subprocess.run(["pdftotext", "-bbox", pdf_file, "-"], capture_output=True, text=True, check=True).stdout
    root = ET.fromstring(re.sub(r"<!DOCTYPE[^>]*>", "", out).replace('xmlns="http://www.w3.org/1999/xhtml"', ""))
    pages = []
    for page in root.iter("page"):
        words = [(w.text or "", float(w.get("xMin")), float(w.get("yMin")), float(w.get("xMax")), float(w.get("yMax")))
                 for w in page.iter("word")]
        pages.append({"width": float(page.get("width")), "height": float(page.get("height")), "words": words})
    return pages


seen, printed = browser_pages(), pdf_pages()
if seen and len(seen) != len(printed):
    problems.append(f"{len(seen)} pages in the browser, {len(printed)} in the PDF")
compared = 0
for n, (b, p) in enumerate(zip(seen, printed), 1):
    width, height = b["width"] * PT, b["height"] * PT
    if abs(width - p["width"]) > TOLERANCE or abs(height - p["height"]) > TOLERANCE:
        problems.append(f"page {n} is {width:.1f} x {height:.1f} pt in the browser, {p['width']} x {p['height']} in the PDF")
    words = [(t, x0 * PT, y0 * PT, x1 * PT, y1 * PT) for t, x0, y0, x1, y1 in b["words"]]
    for t, x0, y0, x1, y1 in words:
        if x0 < -TOLERANCE or y0 < -TOLERANCE or x1 > width + TOLERANCE or y1 > height + TOLERANCE:
            problems.append(f"page {n}: {t!r} at {x0:.1f}-{x1:.1f} x {y0:.1f}-{y1:.1f} pt lies outside its page")
    # Each word of the PDF is matched with the browser's nearest word of the same text.
    left = {}
    for w in words:
        left.setdefault(w[0], []).append(w)
    for t, x0, y0, x1, y1 in p["words"]:
        candidates = left.get(t, [])
        if not candidates:
            problems.append(f"page {n}: {t!r} of the PDF at {x0:.1f}, {y0:.1f} is not in the browser's page")
            continue
        best = min(candidates, key=lambda w: abs(w[1] - x0) + abs(w[2] - y0))
        candidates.remove(best)
        compared += 1
        far = max(abs(best[1] - x0), abs(best[3] - x1), abs((best[2] + best[4]) / 2 - (y0 + y1) / 2))
        if far > TOLERANCE:
            problems.append(f"page {n}: {t!r} at {best[1]:.1f}-{best[3]:.1f} x {best[2]:.1f}-{best[4]:.1f} pt in the "
                            f"browser, {x0:.1f}-{x1:.1f} x {y0:.1f}-{y1:.1f} in the PDF")
    for t, ws in left.items():
        for w in ws:
            problems.append(f"page {n}: {t!r} at {w[1]:.1f}, {w[2]:.1f} in the browser is not printed in the PDF")
if os.environ.get("KV_DEBUG"):
    print("compared", compared, "pages", len(seen), len(printed))
if not problems and compared == 0:
    problems.append("no words compared")
print("\n".join(problems[:10] + ([f"... {len(problems) - 10} more"] if len(problems) > 10 else [])) if problems else "OK")
sys.exit(1 if problems else 0)
