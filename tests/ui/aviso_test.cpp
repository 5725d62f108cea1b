/*
 * Tests the notice dialog that PreparaAviso builds and MostraAviso runs modally. The cases cover
 * trimming and line breaks in the text, the label layout, and that only Ok shows when No is not
 * offered. They also check the answer and release of the modal run, and when FormShow falls back
 * to the system beep, counted through BeepCounter.
 */
#include "UiTestSupport.h"

#include "ui/TF_Aviso.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace pcr1::ui {
namespace {

TEST(Aviso, PreparedNoticeShowsTheTrimmedTextWithOnlyOk) {
  // Leading and trailing spaces, the tab and the CRLF are all trimmed. The third argument false
  // asks for no sound.
  const auto aviso = PreparaAviso(QStringLiteral("  \tOperação não permitida!\r\n  "), 15, false);
  aviso->show();
  EXPECT_EQ(aviso->lblAviso->text(), QStringLiteral("Operação não permitida!"));
  EXPECT_EQ(aviso->lblAviso->font().pointSize(), 15);
  EXPECT_TRUE(aviso->lblAviso->wordWrap());
  EXPECT_EQ(aviso->lblAviso->alignment(), Qt::AlignCenter);
  EXPECT_TRUE(aviso->btnOk->isVisible());
  EXPECT_FALSE(aviso->btnSim->isVisible());
  EXPECT_FALSE(aviso->btnNao->isVisible());
  EXPECT_EQ(aviso->size(), QSize(605, 222));
  aviso->close();
}

TEST(Aviso, LinesJoinedByCarriageReturnsShowAsLines) {
  // A lone carriage return becomes a newline, and the space before it is kept.
  const auto aviso = PreparaAviso(QStringLiteral("Operação não permitida! \rInforme o brinco inteiro."), 15, false);
  EXPECT_EQ(aviso->lblAviso->text(), QStringLiteral("Operação não permitida! \nInforme o brinco inteiro."));
}

TEST(Aviso, MostraAvisoRunsModallyUntilOkAndReleasesTheDialog) {
  QPointer<TF_Aviso> seen;
  bool stayedOpenOnEscape = false;
  // A zero-delay timer fires only once MostraAviso's modal loop is running, so the active modal
  // widget is the dialog.
  QTimer::singleShot(0, [&] {
    seen = qobject_cast<TF_Aviso*>(QApplication::activeModalWidget());
    if (seen.isNull()) return;
    // Escape has nothing to answer while No is not offered.
    QTest::keyClick(seen.data(), Qt::Key_Escape);
    stayedOpenOnEscape = seen->isVisible();
    QTest::keyClick(seen.data(), Qt::Key_Return);
  });
  const int answer = MostraAviso(QStringLiteral("Aviso de teste"), 15, false);
  EXPECT_EQ(answer, QDialogButtonBox::Ok);
  EXPECT_TRUE(stayedOpenOnEscape);
  // QPointer becomes null when its object is deleted, so this proves the dialog was freed.
  EXPECT_TRUE(seen.isNull()); // released when the call returned
}

TEST(Aviso, ErrorSoundFallsBackToTheBeepOnlyWhenAsked) {
  QTemporaryFile sound;
  ASSERT_TRUE(sound.open());
  struct Case {
    const char* name;
    bool play;
    QString file;
    int beeps;
  };
  // Beeps are expected only when sound is asked for and the file is missing or unset. An existing
  // file gives no beep.
  const Case cases[] = {
      {"no sound asked", false, QStringLiteral("/nonexistent/Erro.wav"), 0},
      {"missing file beeps", true, QStringLiteral("/nonexistent/Erro.wav"), 1},
      {"no file set beeps", true, QString(), 1},
      {"existing file goes to the player", true, sound.fileName(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One counter per case, so each count starts at 0 and the hook is cleared between cases.
    test::BeepCounter beeps;
    const auto aviso = PreparaAviso(QStringLiteral("x"), 15, c.play, c.file);
    aviso->FormShow();
    EXPECT_EQ(beeps.count(), c.beeps);
  }
}

} // namespace
} // namespace pcr1::ui
