/*
 * Tests the station window's own events: key preview switching with the focus, typing and Enter in
 * the ear-tag field, a failing event shown as an error dialog, and closing the window.
 */
#include "StationFixture.h"

using namespace pcr1;
using namespace pcr1::station;
using database::Value;

using EventosTest = testsupport::StationFixture;

// With the badge read at this point, edtCracha is the next focusable control after edtBrinco.
TEST_F(EventosTest, FocusTurnsKeyPreviewOffInFieldsAndEnterMovesOn) {
  company({{"PONTO_LEITURA_CRACHA_RASTREAB", 1}});
  auto& f = open();
  f.pnlBrinco.enabled = true;
  f.SetFocus("edtBrinco");
  EXPECT_FALSE(f.KeyPreview);
  f.KeyDown('1', {});
  f.KeyPress("1");
  f.KeyPress("a");
  EXPECT_EQ(f.edtBrinco.text, "1A") << "typing replaces the selected text, in upper case";
  f.KeyPress("\b");
  EXPECT_EQ(f.edtBrinco.text, "1");
  // Enter with preview off reaches the field; with preview on it moves to the next field.
  f.SetFocus("");
  EXPECT_TRUE(f.KeyPreview);
  f.SetFocus("edtBrinco");
  // Preview is switched on by hand, so that Enter takes the moving-on path.
  f.KeyPreview = true;
  f.KeyPress("\r");
  EXPECT_EQ(f.focused, "edtCracha") << "the next control that can take the focus";
  EXPECT_FALSE(f.KeyPreview);
}

TEST_F(EventosTest, AFailingEventShowsTheErrorAndKeepsTheScreen) {
  company();
  auto& f = open();
  // Focusing a field in a disabled panel throws; RunEvent shows the error in a single dialog and
  // leaves the focus empty.
  f.RunEvent([&] { f.SetFocus("edtSexo"); }); // disabled panel
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].kind, "error");
  EXPECT_EQ(f.focused, "");
}

TEST_F(EventosTest, ClosingHidesTheWindow) {
  company();
  auto& f = open();
  // Closing hides the window once through the host and closes the Q_TestaMetodo query.
  f.Click("B_Sair");
  EXPECT_FALSE(f.Visible);
  EXPECT_EQ(host.hides, 1);
  EXPECT_FALSE(f.Q_TestaMetodo.Active);
}
