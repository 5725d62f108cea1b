// The global search dialogs' statements and results on a real plant database, with the
// operator's part scripted.

#include "database/DatabaseError.h"
#include "database/search/PesquisaGlobal7.h"
#include "database/search/PesquisaGlobal7Report.h"
#include "database/search/Predicado.h"
#include "database/search/StatementLines.h"
#include "support/TestPlant.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace pcr1;
using namespace pcr1::database;
using namespace pcr1::database::search;

namespace {

using Lines = std::vector<std::string>;

// Positions (from 1) in the comparison list.
constexpr int kIniciado = 1, kContendo = 3, kIgual = 4;

// The search statement most tests use. Its select list is ID, SIGLA, DESCRICAO, ATIVO, and the
// column positions passed to Open below count from 1 in this order, so 2 is SIGLA and 3 is
// DESCRICAO.
const char* const kMotivos = "SELECT ID_MOTIVO_DESCLASSIFICACAO, SIGLA, DESCRICAO, ATIVO "
                             "FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO";

// Each test gets a fresh plant whose MOTIVO_DESCLASSIFICACAO holds the five rows added in SetUp.
class PesquisaGlobalTest : public ::testing::Test {
protected:
  testsupport::TestPlant plant;
  std::unique_ptr<Connection> db = plant.connect(1);

  void SetUp() override {
    struct Motivo {
      int id;
      const char* sigla;
      const char* descricao;
      Value ativo;
    };
    // The rows cover what the tests need: ATIVO 1, 0 and null for the active filter, a quote in
    // O'BRIEN, a * in A*B, and BRINCO in two letter cases for the case options.
    const Motivo motivos[] = {
        {1, "B#D.I.A.", "Brinco sem documento", 1}, {2, "S#D.I.A.", "Sexo diferente do BRINCO", 1},
        {3, "R#D.I.A.", "Raça diferente", 0},       {4, "O'BRIEN", "Apelido d'água", 1},
        {5, "A*B", "Sigla com asterisco", Value()},
    };
    for (const Motivo& m : motivos)
      plant.insert(
          "VORTA_PEC.MOTIVO_DESCLASSIFICACAO",
          {{"ID_MOTIVO_DESCLASSIFICACAO", m.id}, {"SIGLA", m.sigla}, {"DESCRICAO", m.descricao}, {"ATIVO", m.ativo}});
  }

  // Counted after searches whose text holds a DELETE, to show that the table still has its five
  // rows.
  std::int64_t motivos() { return plant.scalar("SELECT COUNT(*) FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO").asInteger(); }
};

// Collects the text of the named column for each row, in the result's current order, so sorting
// and filtering show up in the returned vector.
std::vector<std::string> coluna(const MemoryTable& t, const std::string& nome) {
  std::vector<std::string> out;
  for (int r = 0; r < t.recordCount(); ++r) out.push_back(textoCampo(t.value(r, t.indexOf(nome))));
  return out;
}

// Chooses a column by name and types a search, as the operator would in the search panel.
void digita(PainelPesquisa& p, const std::string& campo, int comparacao, const std::string& texto,
            OpcaoCaixa caixa = OpcaoCaixa::Maiusculas) {
  // Reset to -1, so an unknown name fails the assertion instead of keeping the previous choice.
  p.campo = -1;
  for (std::size_t i = 0; i < p.campos.size(); ++i)
    if (p.campos[i] == campo) p.campo = static_cast<int>(i);
  // An ASSERT in a void helper only leaves the helper; the calling test goes on with the failure
  // recorded.
  ASSERT_GE(p.campo, 0) << campo;
  // The constants count from 1 and the panel's comparison index from 0, so kContendo, 3, becomes
  // 2.
  p.comparacao = comparacao - 1;
  p.texto = texto;
  p.caixa = caixa;
}

} // namespace

TEST(PesquisaStatement, WrapsTheCallersStatementBetweenTheMarkers) {
  // With no order, the last line is the ORDER BY marker. The report variant wraps the statement
  // with T.* and alias T instead of PESQUISA.
  EXPECT_EQ(StatementLines::PesquisaGlobal("SELECT 1 X", "").lines(),
            (Lines{"SELECT * FROM (", "SELECT 1 X", ") PESQUISA", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
  EXPECT_EQ(StatementLines::PesquisaGlobal("SELECT 1 X", "X").lines().back(), "ORDER BY X");
  EXPECT_EQ(StatementLines::PesquisaGlobalReport("SELECT 1 X").lines(),
            (Lines{"SELECT T.*  FROM (", "SELECT 1 X", ") T ", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));

  StatementLines s = StatementLines::PesquisaGlobal("SELECT 1 X", "X");
  // Each condition replaces the previous one, so after A, B and C only WHERE C stays, just below
  // its marker. The order set between these calls keeps its place after the ORDER BY marker.
  s.replaceCondition("WHERE A");
  s.replaceCondition("WHERE B");
  // A name holding a quote is wrapped in double quotes with the inner quote doubled, so Y"Z gives
  // "Y""Z"; the plain X above was written bare.
  s.replaceOrder("Y\"Z");
  s.replaceCondition("WHERE C");
  EXPECT_EQ(s.lines(), (Lines{"SELECT * FROM (", "SELECT 1 X", ") PESQUISA", "/* Clausula WHERE */", "WHERE C",
                              "/* Clausula ORDER BY */", "ORDER BY \"Y\"\"Z\""}));
}

// Each listed operator name gives a fixed SQL fragment binding :VALOR_PESQUISA. The LIKE operators
// add %: Iniciado after the value, Finalizado before it, Contendo on both sides. A backslash in
// the value is doubled because it is the ESCAPE character, and an empty value binds null.
TEST(PesquisaStatement, PredicadoBindsTheValueAndNamesOnlyListedComparisons) {
  struct Case {
    const char* operador;
    const char* valor;
    std::string sql;
    Value bound;
  } cases[] = {
      {"Iniciado", "AB", "LIKE :VALOR_PESQUISA ESCAPE '\\'", Value("AB%")},
      {"Finalizado", "AB", "LIKE :VALOR_PESQUISA ESCAPE '\\'", Value("%AB")},
      {"Contendo", "a_b%", "LIKE :VALOR_PESQUISA ESCAPE '\\'", Value("%a_b%%")},
      {"Contendo", "*?[\\", "LIKE :VALOR_PESQUISA ESCAPE '\\'", Value("%*?[\\\\%")},
      {"=", "O'X", "= :VALOR_PESQUISA", Value("O'X")},
      {"<>", "", "<> :VALOR_PESQUISA", Value()},
      {">=", "10", ">= :VALOR_PESQUISA", Value("10")},
  };
  for (const Case& c : cases) {
    const Comparacao p = Predicado(c.operador, c.valor);
    EXPECT_EQ(p.sql, c.sql) << c.operador;
    EXPECT_EQ(p.valor, c.bound) << c.operador;
    // The bound value is text whenever it is not null, even for >= 10.
    EXPECT_EQ(p.valor.textIf() != nullptr, !c.bound.isNull()) << "bound as text: " << c.operador;
  }
  // Names outside the list, including the empty name and fragments of SQL, raise DatabaseError.
  for (const char* bad : {"", "= 1 OR 1", "LIKE", "; DROP"}) EXPECT_THROW(Predicado(bad, "x"), DatabaseError) << bad;

  // The case option picks what surrounds the column: UPPER, LOWER, or nothing, with the name
  // quoted as written.
  EXPECT_EQ(ExpressaoColuna("DE\"SC", OpcaoCaixa::Maiusculas), "UPPER(\"DE\"\"SC\")");
  EXPECT_EQ(ExpressaoColuna("DESC", OpcaoCaixa::Minusculas), "LOWER(DESC)");
  EXPECT_EQ(ExpressaoColuna("Desc", OpcaoCaixa::Identico), "\"Desc\"");
  // The value is trimmed of surrounding blanks and tabs and folded to match the column expression,
  // accents included; Identico only trims.
  EXPECT_EQ(ValorPesquisa("  raça Boa \t", OpcaoCaixa::Maiusculas), "RAÇA BOA");
  EXPECT_EQ(ValorPesquisa(" Raça Boa", OpcaoCaixa::Minusculas), "raça boa");
  EXPECT_EQ(ValorPesquisa(" Raça Boa ", OpcaoCaixa::Identico), "Raça Boa");
}

TEST_F(PesquisaGlobalTest, SearchNarrowsAndASecondSearchReplacesTheFirst) {
  PesquisaGlobal7 d(*db);
  std::vector<std::string> depois1, depois2;
  Lines linhas;
  // The callback plays the operator while the dialog is open. Positions 2 and 3 make SIGLA the
  // answer and DESCRICAO the preselected field, and "SIGLA" orders the result.
  const Value v = d.Open(kMotivos, 2, 3, kContendo, pgStyle::pgWordSearch, "SIGLA", [&](PesquisaGlobal7& p) {
    EXPECT_TRUE(p.pnlPesquisa.visivel);
    EXPECT_EQ(p.pnlPesquisa.campos[static_cast<std::size_t>(p.pnlPesquisa.campo)], "DESCRICAO");
    EXPECT_EQ(p.pnlPesquisa.comparacao, kContendo - 1);
    // Upper case: a lower-case word finds the rows holding it in any letter case.
    digita(p.pnlPesquisa, "DESCRICAO", kContendo, "  brinco ");
    p.Localiza();
    depois1 = coluna(p.resultado, "SIGLA");
    // After a search, the first row is current.
    EXPECT_EQ(p.resultado.current(), 0);
    EXPECT_EQ(p.decisao, Decisao::Nenhuma) << "two rows keep the dialog open";
    // The second search replaces the first condition: RAÇA% finds only "Raça diferente".
    digita(p.pnlPesquisa, "DESCRICAO", kIniciado, "raça");
    p.Localiza();
    depois2 = coluna(p.resultado, "SIGLA");
    linhas = p.sql.lines();
  });
  EXPECT_EQ(depois1, (std::vector<std::string>{"B#D.I.A.", "S#D.I.A."}));
  EXPECT_EQ(depois2, (std::vector<std::string>{"R#D.I.A."}));
  // The second search left one row, which the dialog accepted at once, answering its SIGLA.
  EXPECT_EQ(v, Value("R#D.I.A.")) << "a single row is accepted at once";
  // After the second search the statement holds only that search's condition; the searched value
  // travels as a bind.
  EXPECT_EQ(linhas, (Lines{"SELECT * FROM (", kMotivos, ") PESQUISA", "/* Clausula WHERE */",
                           "WHERE UPPER(DESCRICAO) LIKE :VALOR_PESQUISA ESCAPE '\\'", "/* Clausula ORDER BY */",
                           "ORDER BY SIGLA"}));
  EXPECT_FALSE(d.resultado.active()) << "the result is closed after the dialog";
}

TEST_F(PesquisaGlobalTest, CaseOptionsDecideWhatMatches) {
  struct Case {
    OpcaoCaixa caixa;
    const char* texto;
    std::vector<std::string> siglas;
  } cases[] = {
      {OpcaoCaixa::Maiusculas, "brinco", {"B#D.I.A.", "S#D.I.A."}},
      {OpcaoCaixa::Minusculas, "BRINCO", {"B#D.I.A.", "S#D.I.A."}},
      {OpcaoCaixa::Identico, "Brinco", {"B#D.I.A."}},
      {OpcaoCaixa::Identico, "brinco", {}},
      // Accented letters of the code page fold too.
      {OpcaoCaixa::Maiusculas, "fêmea não", {"F#SEXO"}},
      {OpcaoCaixa::Minusculas, "FÊMEA NÃO", {"F#SEXO"}},
      {OpcaoCaixa::Identico, "fêmea", {}},
      // Wildcards of the engine's own pattern language are plain characters.
      {OpcaoCaixa::Identico, "*", {"A*B"}},
  };
  plant.insert(
      "VORTA_PEC.MOTIVO_DESCLASSIFICACAO",
      {{"ID_MOTIVO_DESCLASSIFICACAO", 6}, {"SIGLA", "F#SEXO"}, {"DESCRICAO", "FÊMEA NÃO NEGOCIADA"}, {"ATIVO", 1}});
  for (const Case& c : cases) {
    // A new dialog for each case, so no search text or condition carries over.
    PesquisaGlobal7 d(*db);
    std::vector<std::string> siglas;
    // The positions 1, 1, 1 only seed the panel; digita sets the field, the comparison and the
    // case option each time.
    d.Open(kMotivos, 1, 1, 1, pgStyle::pgWordSearch, "ID_MOTIVO_DESCLASSIFICACAO", [&](PesquisaGlobal7& p) {
      // The * case searches SIGLA, where A*B is. Under Identico, * finds only that row, so *
      // matches only itself.
      digita(p.pnlPesquisa, c.texto == std::string("*") ? "SIGLA" : "DESCRICAO", kContendo, c.texto, c.caixa);
      p.Localiza();
      siglas = coluna(p.resultado, "SIGLA");
    });
    EXPECT_EQ(siglas, c.siglas) << c.texto;
  }
}

TEST_F(PesquisaGlobalTest, AValueWithAQuoteIsSearchedForAndNeverRun) {
  // One real quoted sigla and two texts shaped like SQL; each is bound as a value and compared
  // with =.
  for (const std::string texto : {"O'BRIEN", "x' OR '1'='1", "x'; DELETE FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO; --"}) {
    PesquisaGlobal7 d(*db);
    int linhas = -1;
    // Searches SIGLA with = and answers the ID column.
    const Value v = d.Open(kMotivos, 1, 2, kIgual, pgStyle::pgWordSearch, "", [&](PesquisaGlobal7& p) {
      p.pnlPesquisa.texto = texto;
      p.Localiza();
      linhas = p.resultado.recordCount();
      // A search with no row leaves the dialog open, so it is cancelled; a one-row search was
      // already accepted.
      if (p.decisao == Decisao::Nenhuma) p.ClicaCancela();
    });
    // O'BRIEN finds its row and answers its ID, 4; the other texts match no sigla and answer null.
    EXPECT_EQ(linhas, texto == "O'BRIEN" ? 1 : 0) << texto;
    EXPECT_EQ(v, texto == "O'BRIEN" ? Value(4) : Value()) << texto;
  }
  // Still five rows, so the DELETE inside the text did not run.
  EXPECT_EQ(motivos(), 5);
}

TEST_F(PesquisaGlobalTest, AColumnNameWithAQuoteIsSearchedAndOrdered) {
  PesquisaGlobal7 d(*db);
  std::vector<std::string> ordenadas;
  // The alias holds a quote. Position 2 answers DESCRICAO, and position 1 makes the quoted column
  // the searched field.
  const Value v = d.Open("SELECT SIGLA AS \"SI\"\"GLA\", DESCRICAO FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO", 2, 1,
                         kIniciado, pgStyle::pgWordSearch, "DESCRICAO", [&](PesquisaGlobal7& p) {
                           // The field list shows the alias as the result names it, with one
                           // unescaped quote.
                           ASSERT_EQ(p.pnlPesquisa.campos[0], "SI\"GLA");
                           // The SIGLAs come back in text order, read under the alias with its
                           // quote.
                           p.OrdenaPorColuna(0);
                           ordenadas = coluna(p.resultado, "SI\"GLA");
                           // Upper-cased to O'B% under Iniciado, this matches only O'BRIEN, which
                           // is accepted at once with its DESCRICAO.
                           p.pnlPesquisa.texto = "o'b";
                           p.Localiza();
                         });
  EXPECT_EQ(ordenadas, (std::vector<std::string>{"A*B", "B#D.I.A.", "O'BRIEN", "R#D.I.A.", "S#D.I.A."}));
  EXPECT_EQ(v, Value("Apelido d'água"));
}

TEST_F(PesquisaGlobalTest, RowidIsNeverShownNorSearchable) {
  PCR1_SO_NA_PASTA();
  PesquisaGlobal7 d(*db);
  d.Open("SELECT ROWID, SIGLA, DESCRICAO FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO", 2, 3, kContendo,
         pgStyle::pgWordSearch, "", [&](PesquisaGlobal7& p) {
           // ROWID is left out of the searchable fields.
           EXPECT_EQ(p.pnlPesquisa.campos, (std::vector<std::string>{"SIGLA", "DESCRICAO"}));
           EXPECT_EQ(p.pnlPesquisa.campo, 1) << "the preselection counted ROWID and stays on the same column";
           // Grid column 0 is ROWID, and it is hidden.
           EXPECT_FALSE(p.colunaVisivel(0));
           p.pnlPesquisa.texto = "asterisco";
           p.Localiza();
           EXPECT_FALSE(p.colunaVisivel(0)) << "hidden every time the result opens";
           EXPECT_TRUE(p.colunaVisivel(1));
         });
}

TEST_F(PesquisaGlobalTest, CancelOrGridOnlyStyleAnswerAsTheOperatorLeft) {
  PesquisaGlobal7 d(*db);
  // Cancelling answers a null Value.
  EXPECT_EQ(d.Open(kMotivos, 2, 2, 3, pgStyle::pgWordSearch, "", [](PesquisaGlobal7& p) { p.ClicaCancela(); }),
            Value());
  // pgSingle hides the search panel, its button and F3, and keeps focus off the panel. The result
  // is ordered by SIGLA, so row 1, counted from 0, is B#D.I.A., and position 3 answers its
  // DESCRICAO.
  const Value v = d.Open(kMotivos, 3, 2, 3, pgStyle::pgSingle, "SIGLA", [](PesquisaGlobal7& p) {
    EXPECT_FALSE(p.pnlPesquisa.visivel);
    EXPECT_FALSE(p.btnLocalizarVisivel);
    EXPECT_FALSE(p.f3Habilitado);
    EXPECT_FALSE(p.focoNaPesquisa());
    p.resultado.setCurrent(1);
    p.ClicaOk();
  });
  EXPECT_EQ(v, Value("Brinco sem documento"));
  // A statement that fails throws out of Open itself; no callback is passed because none is
  // reached.
  EXPECT_THROW(d.Open("SELECT NAO_EXISTE FROM DUAL", 1, 1, 1, pgStyle::pgSingle, "", nullptr), DatabaseError);
}

TEST_F(PesquisaGlobalTest, StatementErrorWhileSearchingReachesTheWindow) {
  // A table owned by this test, so it can be dropped while the dialog is open.
  plant.exec("CREATE TABLE VORTA_PEC.PESQUISA_TEMP (NOME VARCHAR2(10))");
  plant.exec("INSERT INTO VORTA_PEC.PESQUISA_TEMP VALUES ('A'), ('B')");
  PesquisaGlobal7 d(*db);
  d.Open("SELECT NOME FROM VORTA_PEC.PESQUISA_TEMP", 1, 1, kIgual, pgStyle::pgWordSearch, "", [&](PesquisaGlobal7& p) {
    // Dropped while the dialog still shows it, so the next search's statement fails.
    plant.exec("DROP TABLE VORTA_PEC.PESQUISA_TEMP");
    p.pnlPesquisa.texto = "A";
    // The error reaches the caller of Localiza instead of being swallowed.
    EXPECT_THROW(p.Localiza(), DatabaseError);
    EXPECT_EQ(p.decisao, Decisao::Nenhuma) << "the dialog stays open";
  });
}

// Because the statement mentions Inativo, the report dialog takes ATIVO as its active column,
// hides it from both the search and the grid, and starts with only active rows.
TEST_F(PesquisaGlobalTest, ReportMentioningInativoTurnsTheActiveFilterOn) {
  PesquisaGlobal7Report d(*db);
  std::vector<std::string> mensagens;
  // Messages are collected instead of shown, so the refusal below can be checked.
  d.Informa = [&](const std::string& m) { mensagens.push_back(m); };
  d.parametrosPesquisa.Sql = "SELECT SIGLA, DESCRICAO, ATIVO, CASE WHEN ATIVO = 1 THEN 'Ativo' ELSE 'Inativo' END "
                             "SITUACAO FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO ORDER BY SIGLA";
  d.parametrosPesquisa.DefaultField = Value(1);
  const auto lista = d.Open([&](PesquisaGlobal7Report& p) {
    EXPECT_EQ(p.parametrosPesquisa.nomeCampoAtivo, "ATIVO");
    EXPECT_TRUE(p.pnlAtivoVisivel);
    EXPECT_EQ(p.pnlPesquisa.campos, (std::vector<std::string>{"SIGLA", "DESCRICAO", "SITUACAO"}));
    EXPECT_FALSE(p.ajustaColunasAoConteudo);
    // The grid's active slot points at field 2, which is ATIVO, and stays hidden.
    EXPECT_EQ(p.colunasGrade[PesquisaGlobal7Report::kColunaAtivo].campo, 2);
    EXPECT_FALSE(p.colunasGrade[PesquisaGlobal7Report::kColunaAtivo].visivel);
    // Shown with only "Ativos": the inactive and the unknown rows are left out.
    EXPECT_EQ(coluna(p.resultado, "SIGLA"), (std::vector<std::string>{"B#D.I.A.", "O'BRIEN", "S#D.I.A."}));
    // The filter is added to the statement as its last line.
    EXPECT_EQ(p.sql.lines().back(), "AND ATIVO = 1");
    // With inactive rows included, all five show, A*B with its null ATIVO too.
    p.ClicaInativos(true);
    EXPECT_EQ(coluna(p.resultado, "SIGLA"),
              (std::vector<std::string>{"A*B", "B#D.I.A.", "O'BRIEN", "R#D.I.A.", "S#D.I.A."}));
    // In SIGLA order, row 0 is A*B with null ATIVO, row 1 is B#D.I.A., which is active, and row 3
    // is R#D.I.A., which is inactive. A selected row gets white text.
    EXPECT_EQ(p.CorLinha(0, false).texto, clRed) << "an active column that does not read 1";
    EXPECT_EQ(p.CorLinha(1, false).texto, clBlack);
    EXPECT_EQ(p.CorLinha(3, false).texto, clRed);
    EXPECT_EQ(p.CorLinha(3, true).texto, clWhite);
    EXPECT_EQ(p.CorLinha(3, true).fundo, Cor({10, 36, 106}));
    // Without active rows, only R#D.I.A. is left.
    p.ClicaAtivos(false);
    EXPECT_EQ(coluna(p.resultado, "SIGLA"), (std::vector<std::string>{"R#D.I.A."})) << "no single-row acceptance";
    EXPECT_EQ(p.decisao, Decisao::Nenhuma);
    const Lines antes = p.sql.lines();
    // Turning both situations off is refused with a message, and the statement stays as it was.
    p.ClicaInativos(false);
    EXPECT_EQ(mensagens, (std::vector<std::string>{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"}));
    EXPECT_EQ(p.sql.lines(), antes) << "nothing else happens";
    p.ClicaOk();
  });
  EXPECT_EQ(lista, (std::vector<std::string>{"R#D.I.A."}));
}

TEST_F(PesquisaGlobalTest, ReportCancelAndFailureGiveNoListAndResetTheParameters) {
  PesquisaGlobal7Report d(*db);
  // The defaults that the parameters must show before the first Open and after each Open below.
  const auto padrao = [](const TParametrosPesquisa& p) {
    EXPECT_TRUE(p.Sql.empty());
    EXPECT_TRUE(p.nomeCampoAtivo.empty());
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
    EXPECT_EQ(p.ResultField, Value(1));
    EXPECT_EQ(p.DefaultField, Value(2));
    EXPECT_EQ(p.DefaultOperator, Value(3));
    EXPECT_EQ(p.Style, pgStyle::pgWordSearch);
  };
  padrao(d.parametrosPesquisa);
  // Each value differs from its default, so a reset is visible.
  const std::function<void(TParametrosPesquisa&)> preenche = [](TParametrosPesquisa& p) {
    p.Sql = kMotivos;
    p.nomeCampoAtivo = "ATIVO";
    p.utilizaMultiplasSelecao = true;
    p.DefaultField = Value(3);
    p.DefaultOperator = Value(1);
  };
  preenche(d.parametrosPesquisa);
  // Cancel answers no list, restores the defaults and closes the result.
  EXPECT_EQ(d.Open([](PesquisaGlobal7Report& p) { p.ClicaCancela(); }), std::nullopt);
  padrao(d.parametrosPesquisa);
  EXPECT_FALSE(d.resultado.active());

  // Without a "SEL" column the selection fails inside the dialog; the caller sees no list.
  preenche(d.parametrosPesquisa);
  EXPECT_EQ(d.Open([](PesquisaGlobal7Report& p) { p.SelecionarTodos(); }), std::nullopt);
  padrao(d.parametrosPesquisa);

  // A statement that cannot run ends Open with no list before the dialog shows, and the parameters
  // are reset again.
  d.parametrosPesquisa.Sql = "SELECT FROM NOWHERE";
  bool mostrou = false;
  EXPECT_EQ(d.Open([&](PesquisaGlobal7Report&) { mostrou = true; }), std::nullopt);
  EXPECT_FALSE(mostrou);
  padrao(d.parametrosPesquisa);
}

TEST_F(PesquisaGlobalTest, ReportMultipleSelectionAnswersTheMarkedRowsInOrder) {
  PesquisaGlobal7Report d(*db);
  // SEL comes first, giving a check-box column. ORDER BY 2 sorts by ID, and rows with a null ATIVO
  // are left out.
  d.parametrosPesquisa.Sql = "SELECT 0 SEL, ID_MOTIVO_DESCLASSIFICACAO, SIGLA, DESCRICAO, ATIVO "
                             "FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO WHERE ATIVO IS NOT NULL ORDER BY 2";
  d.parametrosPesquisa.utilizaMultiplasSelecao = true;
  d.parametrosPesquisa.nomeCampoAtivo = "ATIVO";
  d.ResultField = 1; // SIGLA: counted after SEL
  const auto lista = d.Open([](PesquisaGlobal7Report& p) {
    EXPECT_TRUE(p.botoesSelecaoVisiveis);
    EXPECT_EQ(p.pnlPesquisa.campos, (std::vector<std::string>{"ID_MOTIVO_DESCLASSIFICACAO", "SIGLA", "DESCRICAO"}));
    // Here grid columns follow the statement's columns one to one: 0 is SEL, 2 is SIGLA, and 5
    // lies past the fifth column.
    const auto& g = p.colunasGrade;
    EXPECT_TRUE(g[0].visivel);
    EXPECT_EQ(g[0].campo, 0);
    EXPECT_EQ(g[0].titulo, "") << "the check box column has no caption";
    EXPECT_EQ(g[2].titulo, "SIGLA");
    EXPECT_FALSE(g[5].visivel) << "beyond the result's columns";
    // With inactive rows included there are four rows, IDs 1 to 4.
    p.ClicaInativos(true);
    ASSERT_EQ(p.resultado.recordCount(), 4);
    // Select all, deselect all, then mark row 1 and invert: rows 0, 2 and 3 end up marked, which
    // by ID are B#D.I.A., R#D.I.A. and O'BRIEN.
    p.resultado.setCurrent(2);
    p.SelecionarTodos();
    EXPECT_TRUE(p.linhaMarcada(0) && p.linhaMarcada(3));
    p.DesmarcarTodos();
    EXPECT_FALSE(p.linhaMarcada(0) || p.linhaMarcada(3));
    p.MarcaLinha(1, true);
    p.InverterSelecao();
    EXPECT_EQ(p.resultado.current(), 2) << "the current row stays current";
    p.ClicaOk();
  });
  // The marked rows in result order, each answered as its SIGLA.
  EXPECT_EQ(lista, (std::vector<std::string>{"B#D.I.A.", "R#D.I.A.", "O'BRIEN"}));

  // One row is answered whether marked or not.
  d.parametrosPesquisa.Sql = "SELECT 0 SEL, ID_MOTIVO_DESCLASSIFICACAO, SIGLA FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO";
  d.parametrosPesquisa.utilizaMultiplasSelecao = true;
  // With = as the default operator, the first search on an empty text finds nothing.
  d.parametrosPesquisa.DefaultOperator = Value(kIgual);
  EXPECT_EQ(d.Open([](PesquisaGlobal7Report& p) {
    EXPECT_FALSE(p.pnlAtivoVisivel);
    EXPECT_EQ(p.resultado.recordCount(), 0) << "an empty text compared with = finds nothing";
    p.pnlPesquisa.texto = "A*B";
    // Finds A*B; the row stays unmarked, and OK still answers it.
    p.Localiza(false);
    EXPECT_FALSE(p.linhaMarcada(0));
    p.ClicaOk();
  }),
            (std::vector<std::string>{"A*B"}));

  // A double click marks its row and accepts. The search text stays from the last use, where
  // it found one row: cleared, so the first search shows them all.
  d.pnlPesquisa.texto.clear();
  d.parametrosPesquisa.Sql = "SELECT 0 SEL, ID_MOTIVO_DESCLASSIFICACAO, SIGLA FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO";
  d.parametrosPesquisa.utilizaMultiplasSelecao = true;
  EXPECT_EQ(d.Open([](PesquisaGlobal7Report& p) {
    // Matches the three D.I.A. siglas.
    p.pnlPesquisa.texto = "d.i.a.";
    p.Localiza();
    ASSERT_EQ(p.resultado.recordCount(), 3);
    // A double click on row 2 marks that row and accepts without OK.
    p.DuploClique(2);
    EXPECT_TRUE(p.linhaMarcada(2));
    EXPECT_EQ(p.decisao, Decisao::Ok);
  }),
            (std::vector<std::string>{"R#D.I.A."}));
}

TEST_F(PesquisaGlobalTest, ReportWithoutMultipleSelectionShiftsTheGridAndAcceptsASingleRowOnShow) {
  PesquisaGlobal7Report d(*db);
  // Filtered to ID 4, so the first search gives one row, and Open answers without showing the
  // dialog.
  d.parametrosPesquisa.Sql = "SELECT ID_MOTIVO_DESCLASSIFICACAO CODIGO, SIGLA, DESCRICAO FROM "
                             "VORTA_PEC.MOTIVO_DESCLASSIFICACAO WHERE ID_MOTIVO_DESCLASSIFICACAO = 4";
  // ResultField counts from 0 here, so 2 is DESCRICAO.
  d.ResultField = 2;
  bool mostrou = false;
  const auto lista = d.Open([&](PesquisaGlobal7Report&) { mostrou = true; });
  EXPECT_FALSE(mostrou) << "the first search found one row and accepted it";
  EXPECT_EQ(lista, (std::vector<std::string>{"Apelido d'água"}));

  // Five columns and no SEL, so the grid has no check-box slot.
  d.parametrosPesquisa.Sql = "SELECT ID_MOTIVO_DESCLASSIFICACAO CODIGO, SIGLA, DESCRICAO, 'x' E, 'y' F "
                             "FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO ORDER BY 1";
  d.ResultField = 0;
  const auto outra = d.Open([](PesquisaGlobal7Report& p) {
    const auto& g = p.colunasGrade;
    EXPECT_FALSE(p.botoesSelecaoVisiveis);
    EXPECT_FALSE(p.pnlAtivoVisivel);
    // Grid slot 0 is hidden and the fields start at slot 1: CODIGO at 1, DESCRICAO at 3, and slot
    // 6 lies past the fifth column.
    EXPECT_FALSE(g[0].visivel);
    EXPECT_EQ(g[1].titulo, "CODIGO");
    EXPECT_EQ(g[3].titulo, "DESCRICAO");
    EXPECT_FALSE(g[6].visivel);
    EXPECT_TRUE(p.ajustaColunasAoConteudo);
    EXPECT_EQ(p.CorLinha(0, false).texto, clBlack) << "black while there is no active filter";
    // Ordered by ID, row 1 is ID 2, and ResultField 0 answers CODIGO as the text "2".
    p.resultado.setCurrent(1);
    p.ClicaOk();
  });
  EXPECT_EQ(outra, (std::vector<std::string>{"2"}));
}
