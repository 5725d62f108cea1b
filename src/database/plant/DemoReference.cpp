/*
 * Writes the demo plant's reference rows: companies and their parameters, slaughter destinations
 * with their disqualification motives, the animal lists, producers and their properties, trucks,
 * the integration service and one workstation's peripherals. Each helper opens an Insert per table
 * with its column list, and each call on that Insert writes one row whose values follow that list
 * position by position. writeReference runs the helpers in a fixed order through one database.
 * Only writePeople draws from the random source, so the seed decides names, tax numbers and
 * properties, and every other row comes from the catalog constants or the literals here.
 */
#include "database/plant/DemoCatalog.h"
#include "database/plant/DemoSteps.h"

#include <fmt/format.h>

namespace pcr1::database::plant::demo {

namespace {

// The pools that names, farms and cities are drawn from. Draws use below(size()), so the declared
// count must equal the listed entries: a list shorter than its count leaves null pointers at the
// end that a draw could still pick.
constexpr std::array<const char*, 29> kNomes = {
    "JOÃO",    "JOSÉ",    "ANTÔNIO", "FRANCISCO", "CARLOS",   "PAULO",    "PEDRO",  "LUCAS",     "LUIZ",     "MARCOS",
    "GABRIEL", "RAFAEL",  "DANIEL",  "MARCELO",   "BRUNO",    "EDUARDO",  "FELIPE", "RODRIGO",   "MARIA",    "ANA",
    "HELENA",  "ADRIANA", "JULIANA", "MÁRCIA",    "FERNANDA", "PATRÍCIA", "ALINE",  "SEBASTIÃO", "CONCEIÇÃO"};
constexpr std::array<const char*, 30> kSobrenomes = {
    "SILVA", "SANTOS",  "OLIVEIRA",   "SOUZA",    "RODRIGUES", "FERREIRA", "ALVES",   "PEREIRA",   "LIMA",   "GOMES",
    "COSTA", "RIBEIRO", "MARTINS",    "CARVALHO", "ALMEIDA",   "LOPES",    "SOARES",  "FERNANDES", "VIEIRA", "BARBOSA",
    "ROCHA", "DIAS",    "NASCIMENTO", "ANDRADE",  "MOREIRA",   "NUNES",    "MARQUES", "MACHADO",   "MENDES", "FREITAS"};
constexpr std::array<const char*, 16> kFazendas = {
    "SANTA FÉ",   "BOA VISTA",  "SÃO JOÃO", "TRÊS IRMÃOS", "PRIMAVERA", "ESPERANÇA",  "SANTA RITA", "RIO VERDE",
    "BELA VISTA", "ÁGUA LIMPA", "SÃO JOSÉ", "PARAÍSO",     "CACHOEIRA", "MORRO ALTO", "RECANTO",    "SANTA LUZIA"};
constexpr std::array<const char*, 14> kCidades = {
    "CAMPO GRANDE/MS", "DOURADOS/MS",       "TRÊS LAGOAS/MS", "CUIABÁ/MT",    "RONDONÓPOLIS/MT",
    "CÁCERES/MT",      "RIO VERDE/GO",      "GOIÂNIA/GO",     "ARAGUAÍNA/TO", "BARRETOS/SP",
    "ARAÇATUBA/SP",    "PRES. PRUDENTE/SP", "UBERABA/MG",     "UMUARAMA/PR"};
constexpr std::array<const char*, 6> kCores = {"AZUL", "VERDE", "VERMELHO", "AMARELO", "PRETO", "BRANCO"};

// One first name and two surnames, three draws; both surnames come from the same pool and may
// repeat.
std::string pessoa(DemoRandom& rng) {
  return fmt::format("{} {} {}", kNomes[static_cast<std::size_t>(rng.below(static_cast<int>(kNomes.size())))],
                     kSobrenomes[static_cast<std::size_t>(rng.below(static_cast<int>(kSobrenomes.size())))],
                     kSobrenomes[static_cast<std::size_t>(rng.below(static_cast<int>(kSobrenomes.size())))]);
}

// Four zero-padded draws in the CPF layout, so 7, 45, 912 and 3 give 007.045.912-03; the last two
// digits are drawn, not computed from the others.
std::string cpf(DemoRandom& rng) {
  return fmt::format("{:03}.{:03}.{:03}-{:02}", rng.below(1000), rng.below(1000), rng.below(1000), rng.below(100));
}

// The same for a CNPJ with the branch part fixed at 0001: 5, 12, 300 and 9 give
// 05.012.300/0001-09.
std::string cnpj(DemoRandom& rng) {
  return fmt::format("{:02}.{:03}.{:03}/0001-{:02}", rng.below(100), rng.below(1000), rng.below(1000), rng.below(100));
}

// Two companies with fixed tax numbers, the configuration row and one parameter row per company;
// nothing here is drawn.
void writeCompanies(DemoDatabase& db) {
  Insert empresa(db, "VORTA_FIS.EMPRESA", {"CODIGO_EMPRESA", "CGC"});
  empresa(1, "12.345.678/0001-90");
  empresa(2, "12.345.678/0002-71");

  // Traceability numbering per company; the country code is not the one that turns the ear
  // tag into the sequence.
  Insert config(db, "VORTA.CONFIG_VORTA",
                {"BUSCAR_SEQ_RASTREABILIDADE", "TIPO_SEQUENCIA_ABATE", "CODIGO_PAIS_EMPRESA"});
  config(0, "C", "1058");

  // Company 1: badge identification, automatic lot from the schedule, every optional field
  // asked, automatic comparison with the document. Company 2: printed label identification,
  // lots chosen by hand, toggle mode, lots reached through the GTA. Every switch explicit.
  Insert parametros(db, "VORTA_PEC.PARAMETROS",
                    {"CODIGO_EMPRESA",
                     "UTILIZA_SEQ_ESCALA_ABATE",
                     "PERMITE_ALTERAR_SEQ_ABATE",
                     "PONTO_LEITURA_CRACHA_RASTREAB",
                     "METODO_IDENTIFICA_ANIMAL_ABATE",
                     "ID_LAYOUT_ETQ_IDENTIFICA_ABATE",
                     "MODO_DESCLASSIFICACAO_RASTREAB",
                     "MOTIVO_DESCLASSIFICA_CANALETA",
                     "LIMPA_BRINCO_PRIMEIRO_PONTO",
                     "OBRIGA_RACA_PRIMEIRO_PONTO",
                     "INFORMA_GENERO_PRIMEIRO_PONTO",
                     "TOLERANCIA_MES",
                     "UTILIZA_TOLERANCIA_DESCL_IDADE",
                     "INFORMAR_VEICULO_PONTO1",
                     "EXIBIR_QUADRO_PONTO1",
                     "PONTO_DESCLASS_CRONOLOGIA",
                     "NAO_ALTERA_CLASSIF_PONTO_ANT",
                     "IMPRIMIR_ETIQUETA_COURO_P1",
                     "ID_LAYOUT_ETIQUETA_COURO",
                     "PORTA_IMPRESSAO_PONTO1_COURO",
                     "CADASTRAR_GTA_LOTE_ABATE",
                     "ABATE_GENERO_NAO_NEGOCIADO"});
  // Values line up with the 22 columns above, so a new column needs a value in both rows at the
  // same position. Company 1 keeps TOLERANCIA_MES 2 with its tolerance switch on and prints on
  // LPT1; company 2 has 0 with the switch off and prints on LPT2; both share the two layout ids
  // and the motive code.
  parametros(1, 1, 0, 1, "C", kLayoutIdentificacao, 2, "M#CONTUSAO", 0, 1, 1, 2, 1, 1, 1, "CAL", 1, 1, kLayoutCouro,
             "LPT1", 0, 0);
  parametros(2, 0, 1, 1, "E", kLayoutIdentificacao, 1, "M#CONTUSAO", 1, 0, 0, 0, 0, 0, 1, "CAL", 0, 0, kLayoutCouro,
             "LPT2", 1, 1);
}

void writeDestinations(DemoDatabase& db) {
  Insert destinoAbate(db, "VORTA_PEC.DESTINO_ABATE",
                      {"ID_DESTINO_ABATE", "SIGLA", "DESCRICAO", "UTILIZA_CRONOLOGIA", "FORMA_CLASSIFICACAO_CRONOLOGIA",
                       "EXIGENCIA_CRONOLOGIA", "MES_MININO_CRONOLOGIA", "MES_MAXIMO_CRONOLOGIA",
                       "MOTIVO_DESCLASS_CRONOLOGIA"});
  Insert sigla(db, "VORTA_PEC.SIGLA_IDENT_RASTREABILIDADE", {"ID_DESTINO_PROCEDENCIA", "SIGLA", "IDENTIFICACAO_SIGLA"});
  for (const auto& d : kDestinos) {
    // A destination with a chronology motive gets the chronology columns counted in months, with
    // minimum 0 and its own maximum; without one, chronology is switched off and those columns are
    // NULL.
    if (d.motivoCronologia != nullptr)
      destinoAbate(d.id, d.sigla, d.descricao, 1, "MESES", d.exigeCronologia, 0, d.mesMaximo, d.motivoCronologia);
    else
      destinoAbate(d.id, d.sigla, d.descricao, 0, null, 0, null, null, null);
    // Every destination gets the same three acronym rows, so the table holds three rows per
    // destination.
    sigla(d.id, "NR", kSiglaNR);
    sigla(d.id, "SB", kSiglaSB);
    sigla(d.id, "SB-EX", kSiglaSBEX);
  }

  Insert motivo(db, "VORTA_PEC.MOTIVO_DESCLASSIFICACAO",
                {"ID_MOTIVO_DESCLASSIFICACAO", "SIGLA", "DESCRICAO", "VISIB_CALHA", "ATIVO"});
  Insert destinoMotivo(db, "VORTA_PEC.DESTINO_ABATE_MOTIVO",
                       {"ID_DESTINO_ABATE", "MOTIVO_DESCLASSIFICACAO", "DESCLASSIFICA"});
  // Motive ids count from 1 in catalog order; the links to destinations name the motive by its
  // acronym, not by this id.
  int id = 0;
  for (const auto& m : kMotivos) {
    motivo(++id, m.sigla, m.descricao, m.kind == MotivoKind::Manual ? 1 : 0, m.ativo);
    for (const auto& d : kDestinos) {
      // The motive's list is read by destination id minus one, so destination ids must run from 1
      // without gaps, and an id past the list makes at() throw std::out_of_range. For destination
      // 3 the code reads entry 2: a negative value there writes no link, while 0 or 1 is stored as
      // DESCLASSIFICA.
      const int desclassifica = m.desclassifica.at(static_cast<std::size_t>(d.id - 1));
      if (desclassifica >= 0) destinoMotivo(d.id, m.sigla, desclassifica);
    }
  }
}

void writeAnimalLists(DemoDatabase& db) {
  Insert idade(db, "VORTA_PEC.IDADE", {"ID_IDADE", "CODIGO_IDADE", "DESCRICAO", "MESES_INICIO", "MESES_FIM"});
  for (const auto& f : kFaixas) idade(f.id, f.codigo, f.descricao, f.inicio, f.fim);

  Insert linha(db, "VORTA_PEC.LINHA_ABATE", {"ID_LINHA_ABATE", "PADRAO", "DESCRICAO"});
  for (const auto& l : kLinhas) linha(l.id, l.padrao, l.descricao);

  Insert raca(db, "VORTA_PEC.RACA", {"ID_RACA", "DESCRICAO", "CODIGO_RACA", "ID_LINHA_ABATE"});
  for (const auto& r : kRacas) {
    if (r.linha == 0)
      raca(r.id, r.descricao, r.codigo, null);
    else
      raca(r.id, r.descricao, r.codigo, r.linha);
  }

  Insert genero(db, "VORTA_PEC.GENERO", {"ID_GENERO", "DESCRICAO"});
  Insert generoIdade(db, "VORTA_PEC.GENERO_IDADE", {"ID_GENERO", "ID_IDADE"});
  for (const auto& g : kGeneros) {
    genero(g.id, g.descricao);
    // Zero entries in a gender's band list are skipped, so only real bands get a GENERO_IDADE row.
    for (const int faixa : g.faixas)
      if (faixa != 0) generoIdade(g.id, faixa);
  }

  Insert especie(db, "VORTA_PEC.ESPECIE_GADO", {"ID_ESPECIE_GADO", "DESCRICAO", "SEXO", "ATIVO", "ID_GENERO"});
  // The sex is one character widened to a one-letter text; every species is written active.
  for (const auto& e : kEspecies) especie(e.id, e.descricao, std::string(1, e.sexo), 1, e.genero);

  Insert classificacao(db, "VORTA_PEC.CLASSIFICACAO_PESAGEM",
                       {"ID_CLASSIFICACAO_PESAGEM", "CODIGO_EMPRESA", "ID_ESPECIE_GADO"});
  // Classification ids run on across companies: with S species the first company gets 1..S and the
  // next S+1..2S, each in catalog species order.
  int id = 0;
  for (const int empresa : kEmpresas)
    for (const auto& e : kEspecies) classificacao(++id, empresa, e.id);

  Insert tipificacao(db, "VORTA_PEC.TIPIFICACAO_CARCACA", {"ID_TIPIFICACAO_CARCACA", "DESCRICAO", "ATIVO"});
  // All carcass types are active except the last: with five entries, ids 1 to 4 get ATIVO 1 and id
  // 5 gets 0.
  for (std::size_t i = 0; i < kTipificacoes.size(); ++i)
    tipificacao(static_cast<int>(i) + 1, kTipificacoes[i], i + 1 < kTipificacoes.size() ? 1 : 0);
  Insert qualidade(db, "VORTA_PEC.QUALIDADE_CARCACA", {"ID_QUALIDADE_CARCACA", "DESCRICAO"});
  for (std::size_t i = 0; i < kQualidades.size(); ++i) qualidade(static_cast<int>(i) + 1, kQualidades[i]);
}

// Producers own the first properties one each; the extra properties belong to producers too,
// and every 10th producer is a company. A few properties leave their tax numbers to the owner.
void writePeople(DemoDatabase& db, DemoRandom& rng) {
  Insert entidade(db, "VORTA_VEN.ENTIDADE", {"ID_ENTIDADE", "NOME", "CPF_CNPJ", "RG_INSCRICAO"});
  for (int i = 1; i <= kProdutores; ++i) {
    // Company producers are named after farm entry (i / 10) modulo the farm count, so producer 10
    // takes entry 1, producer 20 entry 2 and producer 160 wraps to entry 0. Every producer gets a
    // nine-digit zero-padded registration drawn below one billion.
    if (i % 10 == 0)
      entidade(i, fmt::format("AGROPECUÁRIA {} LTDA", kFazendas[static_cast<std::size_t>(i / 10) % kFazendas.size()]),
               cnpj(rng), fmt::format("{:09}", rng.below(1'000'000'000)));
    else
      entidade(i, pessoa(rng), cpf(rng), fmt::format("{:09}", rng.below(1'000'000'000)));
  }
  // Advisors take ids from kAssessorPrimeiroId upward, get a CPF and no registration.
  for (int i = 0; i < kAssessores; ++i) entidade(kAssessorPrimeiroId + i, "ASSESSOR " + pessoa(rng), cpf(rng), null);

  Insert propriedade(db, "VORTA_PEC.PROPRIEDADE_RURAL",
                     {"ID_PROPRIEDADE_RURAL", "DESCRICAO", "CNPJ_PROPRIEDADE", "INSCRICAO_PRODUTOR", "CIDADE"});
  // Properties past kProdutores are the extra ones and get the " II" suffix. Each property draws
  // farm, city and a coin, and only on the second branch a CNPJ and a registration, so every coin
  // shifts all later draws of the run; about half the properties leave both tax columns NULL.
  for (int i = 1; i <= kProdutores + kPropriedadesExtras; ++i) {
    const std::string nome =
        fmt::format("FAZENDA {}{}", kFazendas[static_cast<std::size_t>(rng.below(static_cast<int>(kFazendas.size())))],
                    i > kProdutores ? " II" : "");
    const auto cidade = kCidades[static_cast<std::size_t>(rng.below(static_cast<int>(kCidades.size())))];
    if (rng.below(2) == 0)
      propriedade(i, nome, null, null, cidade);
    else
      propriedade(i, nome, cnpj(rng), fmt::format("{:09}", rng.below(1'000'000'000)), cidade);
  }

  Insert equipamento(db, "VORTA_FRO.EQUIPAMENTO", {"CODIGO_EQUIPAMENTO", "CARIMBO_RECEPCAO"});
  // Codes run 1..kEquipamentos and stamps cycle through the colours with a two-digit round: index
  // 0 is AZUL 01, index 5 BRANCO 01, index 6 AZUL 02 and index 13 VERDE 03.
  for (int i = 0; i < kEquipamentos; ++i)
    equipamento(i + 1, fmt::format("{} {:02}", kCores[static_cast<std::size_t>(i) % kCores.size()],
                                   i / static_cast<int>(kCores.size()) + 1));
}

// One integration API row with id 1 taking its URL from the options, and one resource row per
// catalog entry numbered from 1, each pointing at API 1.
void writeService(DemoDatabase& db, const DemoOptions& options) {
  // Demo credentials of the service stand-in; a real plant keeps its own account here.
  Insert api(db, "VORTA_MAT.INTEGRACAO_API", {"ID_INTEGRACAO_API", "NOME", "USUARIO", "SENHA", "URL"});
  api(1, "ECOTRACE", "demo@frigorifico.local", "demo", options.serviceUrl);
  Insert recurso(db, "VORTA_MAT.INTEGRACAO_RECURSO",
                 {"ID_INTEGRACAO_RECURSO", "ID_INTEGRACAO_API", "NOME_RECURSO", "STORED_PROCEDURE"});
  int id = 0;
  for (const auto& r : kDemoServiceResources) recurso(++id, 1, r.name, r.path);
}

// A workstation without serial hardware: the reader is a keyboard wedge (or typing), nothing
// is opened, and the scale and pH groups carry the values a plant would keep there.
void writeWorkstation(DemoDatabase& db, const std::string& workstation) {
  Insert balanca(db, "VORTA_PCP.PARAMETRO_BALANCA",
                 {"ESTACAO",
                  "CODIGO_EMPRESA",
                  "ARMAZENA_BUFFER",
                  "BALANCA",
                  "PORTA",
                  "SLEEP",
                  "CARACTER_ESTAB",
                  "CARACTER_ZERADA",
                  "MASCARA_STRING_PESO",
                  "UTILIZA_ESTABILIZACAO_BALANCA",
                  "UTILIZA_ESTABILIZACAO_BALANCAO",
                  "TAMANHO_STRING",
                  "NUMERO_DECIMAIS",
                  "INICIO_STRING",
                  "FIM_STRING",
                  "POSICOES_PESO",
                  "POSICOES_ESTAB",
                  "QUANTIDADE_VERIFICACAO_PESO",
                  "VARIACAO_VERIFICACAO_PESO",
                  "BITS_SEGUNDOS",
                  "BITS_DADOS",
                  "BITS_PARADA",
                  "PARIDADE",
                  "CONTROLE_FLUXO",
                  "PORTA_LEITOR",
                  "TIPO_LEITOR",
                  "STRING_INICIO_LEITOR",
                  "STRING_FIM_LEITOR",
                  "BITS_SEGUNDOS_LEITOR",
                  "BITS_DADOS_LEITOR",
                  "BITS_PARADA_LEITOR",
                  "PARIDADE_LEITOR",
                  "CONTROLE_FLUXO_LEITOR",
                  "ENVIAR_FEEDBACK_LEITOR_SERIAL",
                  "ATIVA_LEITOR_2",
                  "PORTA_LEITOR_2",
                  "TIPO_LEITOR_2",
                  "STRING_INICIO_LEITOR_2",
                  "STRING_FIM_LEITOR_2",
                  "BITS_SEGUNDOS_LEITOR_2",
                  "BITS_DADOS_LEITOR_2",
                  "BITS_PARADA_LEITOR_2",
                  "PARIDADE_LEITOR_2",
                  "CONTROLE_FLUXO_LEITOR_2",
                  "ENV_FEEDBACK_LEITOR_SERIAL_2",
                  "PORTA_LEITOR_PH",
                  "TIPO_LEITOR_PH",
                  "BITS_SEGUNDOS_LEITOR_PH",
                  "BITS_DADOS_LEITOR_PH",
                  "BITS_PARADA_LEITOR_PH",
                  "PARIDADE_LEITOR_PH",
                  "CONTROLE_FLUXO_LEITOR_PH",
                  "UTILIZA_LEITOR_PH",
                  "STRING_INICIO_LEITOR_PH",
                  "STRING_FIM_LEITOR_PH",
                  "TAMANHO_MEDICAO_PH",
                  "POSICAO_INICIO_MEDICAO_PH",
                  "NUMERO_DECIMAIS_MEDICAO_PH",
                  "USA_SPOOL_IMPRESSAO_ETIQUETA",
                  "TERMINAL_SEM_PORTA_SERIAL",
                  "TERMINAL_DIF",
                  "RESOLUCAO_IMPRESSORA_ZEBRA"});
  for (const int empresa : kEmpresas) {
    // One row per company under the same workstation name. The argument order must track the
    // column list exactly; the groups are the scale, the first reader, the second reader, the pH
    // meter and the last four switches.
    balanca(workstation, empresa,
            // scale
            0, "TOLEDO", "COM1", 50, "S", "Z", "######0.0", 1, 1, 12, 1, 2, 3, 6, 1, 3, 0.5, 9600, 8, 1.0, "NENHUM",
            "NENHUM",
            // reader 1 (barcode): a keyboard wedge, so the ear-tag field takes the focus
            "COM3", "L", "\x02", "\r", 9600, 8, 1.0, "NENHUM", "NENHUM", 0,
            // reader 2 (RFID), off
            0, "COM4", "S", "\x02", "\r", 9600, 8, 1.0, "NENHUM", "NENHUM", 0,
            // pH meter, off
            "COM5", "S", 9600, 8, 1.0, "NENHUM", "NENHUM", 0, "\x02", "\r", 4, 1, 2,
            // other
            0, 1, 0, "1");
  }
}

} // namespace

// Companies and destinations are written before the lists and people. Among these steps only
// writePeople draws from rng, so moving the others leaves the generated people unchanged, while a
// new draw placed before writePeople would change them.
void writeReference(DemoDatabase& db, DemoRandom& rng, const DemoOptions& options, const std::string& workstation) {
  writeCompanies(db);
  writeDestinations(db);
  writeAnimalLists(db);
  writePeople(db, rng);
  writeService(db, options);
  writeWorkstation(db, workstation);
}

} // namespace pcr1::database::plant::demo
