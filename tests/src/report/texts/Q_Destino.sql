select /*PRG# 8469*/
       d.id_destino_abate,
       d.descricao || '  ('||id_destino_abate||')' descricao,
       d.sigla
from triva_pec.destino_abate d
