#pragma once
// The module-wide column-to-API field lists, one per kind of record sent to
// the traceability service. They exist from load to unload.

#include "src/mapping/field_mapping.h"

namespace mapping {

extern MappingList* ListaCamposLoteAbate;       // slaughter lot, farm and producer
extern MappingList* ListaCamposNotaProdutor;    // producer's invoices
extern MappingList* ListaCamposCarcaca;         // carcass classification
extern MappingList* ListaCamposPesagemLote;     // carcass weighing with its lot
extern MappingList* ListaCamposPesagem;         // carcass weighing without the lot
extern MappingList* ListaCamposCarcacaLote;     // carcass with its lot, without weight
extern MappingList* ListaCamposFornecedorLote;  // supplier and invoices of a lot's range
extern MappingList* ListaCamposLadoCarcaca;     // carcass side

// Load: the shared JSON values (false, true, null), then the eight lists in
// the order above. Building an already built registry does nothing.
void buildMappingRegistry();
// Unload: each list's entries in list order, then the list; then the shared
// JSON values. Safe to call when nothing is built.
void freeMappingRegistry();

}  // namespace mapping
