// The printer-language renderer on small streams: what it skips, how it fails, and what lands on
// the dots for the field commands whose effect is easy to get wrong.

#include "labels/LabelRenderError.h"
#include "labels/LabelRenderer.h"
#include "labels/PaintingApplication.h"
#include "labels/PreviewPixels.h"

#include <gtest/gtest.h>

// Fontconfig keeps a few hundred bytes of its first font lookup unreachable for good: not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace pcr1::labels {
namespace {

using testsupport::Dark;
using testsupport::Ink;

class Renderer : public ::testing::Test {
protected:
  static void SetUpTestSuite() { EnsurePaintingApplication(); }
  RenderedLabels render(const std::string& stream, int dpi = 203) { return RenderLabels(stream, dpi, store); }
  QImage label(const std::string& stream) {
    auto r = render(stream);
    EXPECT_EQ(r.labels.size(), 1U) << stream;
    return r.labels.empty() ? QImage() : r.labels.front();
  }
  std::string failure(const std::string& stream) {
    try {
      render(stream);
    } catch (const LabelRenderError& e) {
      return e.what();
    }
    return "<rendered>";
  }
  GraphicStore store;
};

TEST_F(Renderer, UnknownCommandsAreListedOnceAndTheRestIsDrawn) {
  const auto r = render("^XA^PW40^LL40^QQ1^FO5,5^GB10,10,10^FS^QQ2~QX^FX a comment^PQ3^XZ");
  EXPECT_EQ(r.skipped, (std::vector<std::string>{"^QQ", "~QX"}));
  ASSERT_EQ(r.labels.size(), 1U);
  EXPECT_EQ(r.labels[0].size(), QSize(40, 40));
  EXPECT_EQ(Ink(r.labels[0]), QRect(5, 5, 10, 10));
}

TEST_F(Renderer, MalformedInputNamesTheCommandAndItsOffset) {
  const struct {
    std::string stream, message;
  } cases[] = {
      {"^XA^FOabc,10^FDX^FS^XZ", "^FO at offset 3: 'abc' is not a whole number"},
      {"^XA^FO10,10^FDX^FS", "^XA at offset 0: the label never ends (^XZ missing)"},
      {"^XA^FDX^XA^XZ", "^XA at offset 7: a label starts before the one at offset 0 ends (^XZ missing)"},
      {"~DGR:T.GRF,2,1,FFZ0^XA^XZ", "~DG at offset 0: 'Z' is not a hexadecimal digit"},
      {"~DGR:T.GRF,4,1,FF^XA^XZ", "~DG at offset 0: the graphic declares 4 bytes and its data gives 1"},
      {"^XA^FO1,1^BY2^BEN,50^FDABC^FS^XZ", "^BE at offset 13: '000000000ABC' cannot be encoded"},
      {"^XA^FO1,1^", "^ at offset 9: command cut short (no name)"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.stream).substr(0, c.message.size()), c.message) << c.stream;
}

TEST_F(Renderer, FieldCommandsLandOnTheRightDots) {
  // Hexadecimal escapes give the same dots as the characters themselves.
  EXPECT_EQ(label("^XA^CI28^PW200^LL60^FO5,5^A0N,40,40^FH^FD_41_C3_87^FS^XZ"),
            label("^XA^CI28^PW200^LL60^FO5,5^A0N,40,40^FDAÇ^FS^XZ"));
  EXPECT_EQ(label("^XA^PW200^LL60^FO5,5^A0N,40,40^FH\\^FD\\41B^FS^XZ"),
            label("^XA^PW200^LL60^FO5,5^A0N,40,40^FDAB^FS^XZ"));

  // A reversed field turns the dots under it: white inside the black box, black outside it.
  const QImage reversed = label("^XA^PW100^LL100^FO0,0^GB60,60,60^FS^FO40,40^FR^GB50,50,50^FS^XZ");
  EXPECT_TRUE(Dark(reversed, 20, 20));
  EXPECT_FALSE(Dark(reversed, 50, 50));
  EXPECT_TRUE(Dark(reversed, 80, 80));
  EXPECT_FALSE(Dark(reversed, 95, 20));

  // Turned text: its ink is taller than wide, and starts at the field origin.
  const QRect normal = Ink(label("^XA^PW400^LL400^FO50,60^A0N,30,30^FDROTATED TEXT^FS^XZ"));
  const QRect turned = Ink(label("^XA^PW400^LL400^FO50,60^A0R,30,30^FDROTATED TEXT^FS^XZ"));
  EXPECT_GT(normal.width(), normal.height());
  EXPECT_GT(turned.height(), turned.width());
  EXPECT_NEAR(turned.height(), normal.width(), 2);
  EXPECT_NEAR(turned.top(), normal.left() + 10, 12);
  const QRect upsideDown = Ink(label("^XA^PW400^LL400^FWI^FO50,60^A0,30,30^FDROTATED TEXT^FS^XZ"));
  EXPECT_EQ(upsideDown.size(), normal.size());

  // A downloaded graphic is drawn where the label recalls it, magnified.
  const QImage recalled =
      label("~DGR:FRAME.GRF,8,1,FF818181818181FF^XA^PW80^LL80^FO20,30^XGR:FRAME.GRF,2,2^FS^FO60,60^XGLOGO,1,1^FS^XZ");
  EXPECT_EQ(Ink(recalled), QRect(20, 30, 16, 16));
  EXPECT_TRUE(Dark(recalled, 21, 44));
  EXPECT_FALSE(Dark(recalled, 27, 37));
  // The same picture inline, its repeated rows written with the row-repeat mark.
  EXPECT_EQ(label("^XA^PW80^LL80^FO20,30^GFA,8,8,1,FF81:::::FF^FS^XZ").copy(20, 30, 8, 8),
            label("^XA^PW80^LL80^FO20,30^XGFRAME.GRF^FS^XZ").copy(20, 30, 8, 8));
  EXPECT_EQ(render("^XA^FO1,1^XGR:LOGO.GRF^FS^XZ").notes,
            (std::vector<std::string>{"graphic LOGO.GRF is not in the printer's memory: not drawn"}));
}

TEST_F(Renderer, FieldBlocksWrapAndJustify) {
  // Two words that do not fit one line of the block: two lines, each justified.
  const std::string block = "^XA^PW300^LL200^FO10,10^A0N,40,40^FB150,3,0,";
  const QRect left = Ink(label(block + "L^FDWIDE WORDS^FS^XZ"));
  const QRect right = Ink(label(block + "R^FDWIDE WORDS^FS^XZ"));
  const QRect centre = Ink(label(block + "C^FDWIDE WORDS^FS^XZ"));
  EXPECT_GT(left.height(), 55); // two lines of 40 dots
  EXPECT_LT(left.height(), 90);
  EXPECT_NEAR(left.left(), 10, 4);
  EXPECT_NEAR(right.right(), 160, 4);
  EXPECT_GT(right.left(), left.left() + 20);
  EXPECT_NEAR((centre.left() + centre.right()) / 2, 85, 6);
  // A forced line break, and lines beyond the block's last one printed over it.
  EXPECT_GT(Ink(label(block + "L^FDA\\&B^FS^XZ")).height(), 55);
  EXPECT_LT(Ink(label("^XA^PW300^LL200^FO10,10^A0N,40,40^FB150,1^FDWIDE WORDS^FS^XZ")).height(), 45);
}

TEST_F(Renderer, BarcodesReadBackAsTheirData) {
  const struct {
    std::string field, decoded;
  } cases[] = {
      {"^BY2^BCN,60,Y,N,N^FD>:ABC-123^FS", "CODE-128:ABC-123"},
      {"^BY2^B3N,N,60,Y,N^FDPCR1-39^FS", "CODE-39:PCR1-39"},
      {"^BY2^BEN,60,Y,N^FD590123412345^FS", "EAN-13:5901234123457"},
      {"^BQN,2,4^FDQA,BOI 0045 LOTE 002^FS", "QR-Code:BOI 0045 LOTE 002"},
  };
  for (const int dpi : {203, 300, 600})
    for (const auto& c : cases) {
      const auto r = render("^XA^FO30,30" + c.field + "^XZ", dpi);
      ASSERT_EQ(r.labels.size(), 1U);
      EXPECT_EQ(testsupport::DecodeBarcodes(r.labels[0]), std::vector<std::string>{c.decoded}) << c.field << dpi;
    }
  // Data Matrix: a square of 10-dot modules (zbar does not read it).
  const QRect matrix = Ink(label("^XA^FO20,20^BXN,10,200^FDDM-42^FS^XZ"));
  EXPECT_EQ(matrix.topLeft(), QPoint(20, 20));
  EXPECT_EQ(matrix.width(), matrix.height());
  EXPECT_EQ(matrix.width() % 10, 0);
}

} // namespace
} // namespace pcr1::labels
