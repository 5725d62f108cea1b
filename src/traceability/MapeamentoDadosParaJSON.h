#pragma once

// The eight mapping lists: the wire format of the service's payloads. Built once, shared
// read-only by every client.

#include "traceability/TDeDadosParaJSON.h"

namespace pcr1::traceability {

const TListaMapeamento& ListaEscalaAbate();
const TListaMapeamento& ListaNotaFiscal();
const TListaMapeamento& ListaClassificacaoAbate();
const TListaMapeamento& ListaPesoResgate();
const TListaMapeamento& ListaAtualizaPeso();
const TListaMapeamento& ListaCancelaPeso();
const TListaMapeamento& ListaCorrelacionamento();
const TListaMapeamento& ListaCodigoBarras();

} // namespace pcr1::traceability
