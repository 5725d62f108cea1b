/*
 * Checks HeadlessStation's key parsing, which turns a key name into a virtual key, modifier flags
 * and the text it types, and its line protocol. The fixture builds a form over the driver's
 * dialogs and the driver itself, attaches and shows it, then sends events one at a time through
 * handleLine and parses the JSON the driver writes to a string stream. start() must run before
 * line(), and company() before start().
 */
#include "StationFixture.h"

#include "station/HeadlessStation.h"

#include <sstream>

using namespace pcr1;
using namespace pcr1::station;

TEST(HeadlessKeys, NamesModifiersAndCharacters) {
  // Modifiers come before the key, joined by '+'.
  const auto b = parseKey("Shift+Ctrl+B");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->vk, 'B');
  EXPECT_TRUE(b->shift.shift && b->shift.ctrl);
  EXPECT_EQ(b->text, "") << "a control combination types nothing";
  EXPECT_EQ(parseKey("F12")->vk, VK_F12);
  EXPECT_EQ(parseKey("Enter")->text, "\r");
  EXPECT_EQ(parseKey("x")->text, "x");
  // Unknown key names and unknown modifiers give an empty result rather than a key.
  EXPECT_FALSE(parseKey("F13"));
  EXPECT_FALSE(parseKey("Hyper+A"));
  EXPECT_EQ(keyForCharacter("7").vk, '7');
}

class HeadlessTest : public testsupport::StationFixture {
protected:
  std::ostringstream out;
  std::unique_ptr<HeadlessStation> driver;
  std::unique_ptr<TF_PontoControleRastreabilidade1> headlessForm;

  nlohmann::json line(const std::string& event) {
    // Clearing the stream first leaves only this event's reply to parse, so each event must answer
    // with exactly one JSON document.
    out.str("");
    driver->handleLine(event);
    return nlohmann::json::parse(out.str());
  }

  void start() {
    db = plant.connect(1);
    driver = std::make_unique<HeadlessStation>(out);
    headlessForm = std::make_unique<TF_PontoControleRastreabilidade1>(*db, driver->dialogs(), *driver);
    driver->attach(*headlessForm);
    headlessForm->FormShow();
  }
};

TEST_F(HeadlessTest, StateLinesCarryTheScreen) {
  company();
  start();
  // A freshly shown station waits on the F3 step, with confirmation off and only the F3 shortcut
  // panel highlighted.
  const auto s = line("state");
  EXPECT_EQ(s["step"], VK_F3);
  EXPECT_EQ(s["messageColor"], "white");
  EXPECT_EQ(s["confirmEnabled"], false);
  EXPECT_EQ(s["fields"]["edtBrinco"], "?");
  EXPECT_TRUE(s["fields"]["dblkRaca"].is_null());
  EXPECT_EQ(s["highlighted"], nlohmann::json::array({"pnlAtalhoF3"}));
  EXPECT_EQ(s["anomalies"], nlohmann::json::array());
}

TEST_F(HeadlessTest, MalformedLinesChangeNothing) {
  company();
  start();
  for (const char* bad :
       {"launch", "key Hyper+Q", "key F99999999999", "click NoSuchControl", "select dblkRaca", "scan"}) {
    const auto e = line(bad);
    EXPECT_TRUE(e.contains("error")) << bad;
  }
  // Bytes that are not UTF-8 still give a JSON line, with U+FFFD in their place.
  EXPECT_EQ(line("lan\xC3")["error"], "unknown event: lan\xEF\xBF\xBD");
  // After all the bad lines the station is still on its opening step.
  EXPECT_EQ(line("state")["step"], VK_F3);
}

TEST_F(HeadlessTest, DialogsAreReportedOnceWithTheirQueuedAnswers) {
  company();
  start();
  // Answers are used in order: "ok" by the notice, "cancel" by the first input box, which then
  // returns no value.
  line("answer ok");
  line("answer cancel");
  headlessForm->dialogs().MostraAviso("Aviso um", 15);
  EXPECT_EQ(headlessForm->dialogs().InputBox("Título", "Pergunta:", ""), std::nullopt) << "answers go in order";
  EXPECT_EQ(headlessForm->dialogs().InputBox("Título", "Pergunta:", ""), "") << "no answer left: empty";
  const auto s = line("state");
  ASSERT_EQ(s["dialogs"].size(), 3u);
  EXPECT_EQ(s["dialogs"][0]["kind"], "notice");
  EXPECT_EQ(s["dialogs"][1]["kind"], "input");
  // Dialogs are reported once: the next state line carries none.
  EXPECT_EQ(line("state")["dialogs"].size(), 0u);
}

TEST_F(HeadlessTest, ClickingExitHidesAndEndsTheRun) {
  company();
  start();
  std::istringstream in("state\nclick B_Sair\nstate\n");
  driver->run(in);
  EXPECT_TRUE(driver->hidden());
}
