/*
 * Implements the two writing routines on a Connection: an integration-log insert handed to
 * writeSurvivingRollback, and an update stamping when a label layout was used.
 */
#include "database/plant/StoredRoutines.h"

#include "database/DatabaseError.h"
#include "database/Query.h"

namespace pcr1::database::plant {

void InserirLogEcoTrace(Connection& connection, std::int64_t idIntegracaoRecurso, const std::string& datahora,
                        const std::string& identificador, std::int64_t chave, const std::string& situacao,
                        const std::string& jsonEnvio, const Value& jsonRetorno, const std::string& mensagemRetorno) {
  // The callback may run after this call returns, when the caller's transaction ends, so [=]
  // copies every string and the Value into the lambda instead of keeping the caller's references.
  connection.writeSurvivingRollback([=](Connection& c) {
    Query insert(c, "INSERT INTO VORTA_MAT.INTEGRACAO_LOG (ID, ID_INTEGRACAO_RECURSO, DATAHORA, IDENTIFICADOR, CHAVE, "
                    "SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, DATA_REGISTRO) "
                    "VALUES (NEXTVAL('VORTA_MAT.SQ_INTEGRACAO_LOG'), :ID_INTEGRACAO_RECURSO, :DATAHORA, "
                    ":IDENTIFICADOR, :CHAVE, :SITUACAO, :JSON_ENVIO, :JSON_RETORNO, :MENSAGEM_RETORNO, SYSDATE())");
    insert.bindInteger("ID_INTEGRACAO_RECURSO", idIntegracaoRecurso)
        .bindText("DATAHORA", datahora)
        .bindText("IDENTIFICADOR", identificador)
        .bindInteger("CHAVE", chave)
        .bindText("SITUACAO", situacao)
        .bindText("JSON_ENVIO", jsonEnvio)
        .bind("JSON_RETORNO", jsonRetorno)
        .bindText("MENSAGEM_RETORNO", mensagemRetorno);
    // Any failure of the insert, including one from the sequence, is rethrown as DatabaseError
    // with the kLogNaoGravado prefix followed by the original message.
    try {
      insert.execSql();
    } catch (const std::exception& e) {
      throw DatabaseError(std::string(kLogNaoGravado) + e.what());
    }
  });
}

void SetarDataUtilizacao(Connection& connection, double idLayoutExp) {
  Query update(connection,
               "UPDATE VORTA_VEN.LAYOUT_EXP SET DATA_UTILIZACAO = SYSDATE() WHERE ID_LAYOUT_EXP = :ID_LAYOUT_EXP");
  // The layout id arrives as a double and is bound as a float.
  update.bindFloat("ID_LAYOUT_EXP", idLayoutExp);
  update.execSql();
}

} // namespace pcr1::database::plant
