/*
 * Returns, as one SQL text, the pcr1 routines that stand in for the embedded plant's functions: a
 * settable clock and company, number formatting, day-based date arithmetic behind + and -
 * operators on timestamps, month functions and the grid's display lookups. Session state lives in
 * the custom settings pcr1.agora, pcr1.empresa and pcr1.nls_numeric_characters, read with
 * missing_ok, so an unset or empty one falls back to the statement clock, 0 or '.' respectively.
 * Each overload taking double precision, bigint or integer converts to numeric and calls a numeric
 * version, so rounding is decided in one place.
 */
#include "database/plant/server/DdlServidor.h"

namespace pcr1::database::plant {

// Every routine fixes its own search path, so what it calls (built-ins, the compatibility
// extension's add_months) never depends on the path of the session that calls it, where the
// schema pcr1 comes first and its date operators replace the server's.
const char* rotinasServidor() {
  // Worked values: TO_CHAR(-0.50) trims to -0.5, drops the leading zero to -.5 and, with
  // pcr1.nls_numeric_characters set to ',.', becomes -,5. Starting from a whole second, adding
  // 0.00001 days rounds to 864 ms, adds 500 ms and truncates, moving the time one second; 0.000005
  // days (432 ms) gives 932 ms and truncates to no change. DIAS_ENTRE of two times 36 hours apart
  // is 129600000 / 86400000 = 1.5. MONTHS_BETWEEN of day 20 and day 5 of the previous month, both
  // at midnight, is 1 + 15/31. ADD_MONTHS with 1.9 adds one month, since trunc drops the fraction,
  // and keeps the time of day with its milliseconds.
  return R"SQL(

-- The session's clock: the plant's local time, or the time a test put in place.
CREATE FUNCTION pcr1.SYSDATE() RETURNS timestamp(3) LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT COALESCE(NULLIF(current_setting('pcr1.agora', true), '')::timestamp(3), statement_timestamp()::timestamp(3))
$$;

-- The working company lives in the session; 0 until one is set.
CREATE FUNCTION pcr1.GET_EMPRESA() RETURNS numeric LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT COALESCE(NULLIF(current_setting('pcr1.empresa', true), '')::numeric, 0)
$$;

-- The plant's numbers hold neither NaN nor infinities nor magnitudes from 1e126 up.
CREATE FUNCTION pcr1.SET_EMPRESA(empresa numeric) RETURNS void LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  IF empresa = 'NaN'::numeric OR abs(empresa) >= 1e126 THEN
    RAISE EXCEPTION 'ORA-01426: overflow numérico';
  END IF;
  PERFORM set_config('pcr1.empresa', COALESCE(empresa, 0)::text, false);
END
$$;

-- A number without a mask: no trailing zeros, no zero before the point, the session's decimal
-- character.
CREATE FUNCTION pcr1.TO_CHAR(numero numeric) RETURNS text LANGUAGE sql STABLE STRICT SET search_path = pg_catalog AS $$
  SELECT translate(regexp_replace(trim_scale(numero)::text, '^(-?)0\.', '\1.'), '.',
                   left(COALESCE(NULLIF(current_setting('pcr1.nls_numeric_characters', true), ''), '.,'), 1))
$$;
CREATE FUNCTION pcr1.TO_CHAR(numero double precision) RETURNS text LANGUAGE sql STABLE STRICT SET search_path = pg_catalog AS $$
  SELECT pcr1.TO_CHAR(numero::numeric)
$$;

-- Date arithmetic in days. A date plus or minus days is rounded to the second; the difference
-- of two dates is a number of days, exact to the millisecond.
CREATE FUNCTION pcr1.DATA_MAIS_DIAS(data timestamp, dias numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT date_trunc('second', data + round(dias * 86400000) * interval '1 millisecond' + interval '500 milliseconds')
$$;
CREATE FUNCTION pcr1.DATA_MAIS_DIAS(data timestamp, dias double precision) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.DATA_MAIS_DIAS(data, dias::numeric) $$;
CREATE FUNCTION pcr1.DATA_MAIS_DIAS(data timestamp, dias bigint) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.DATA_MAIS_DIAS(data, dias::numeric) $$;
CREATE FUNCTION pcr1.DATA_MAIS_DIAS(data timestamp, dias integer) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.DATA_MAIS_DIAS(data, dias::numeric) $$;
CREATE FUNCTION pcr1.DIAS_MAIS_DATA(dias numeric, data timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.DATA_MAIS_DIAS(data, dias) $$;
CREATE FUNCTION pcr1.DIAS_MAIS_DATA(dias double precision, data timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.DATA_MAIS_DIAS(data, dias::numeric) $$;
CREATE FUNCTION pcr1.DIAS_MAIS_DATA(dias bigint, data timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.DATA_MAIS_DIAS(data, dias::numeric) $$;
CREATE FUNCTION pcr1.DIAS_MAIS_DATA(dias integer, data timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.DATA_MAIS_DIAS(data, dias::numeric) $$;
CREATE FUNCTION pcr1.DATA_MENOS_DIAS(data timestamp, dias numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.DATA_MAIS_DIAS(data, -dias) $$;
CREATE FUNCTION pcr1.DATA_MENOS_DIAS(data timestamp, dias double precision) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.DATA_MAIS_DIAS(data, -dias::numeric) $$;
CREATE FUNCTION pcr1.DATA_MENOS_DIAS(data timestamp, dias bigint) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.DATA_MAIS_DIAS(data, -dias::numeric) $$;
CREATE FUNCTION pcr1.DATA_MENOS_DIAS(data timestamp, dias integer) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.DATA_MAIS_DIAS(data, -dias::numeric) $$;
CREATE FUNCTION pcr1.DIAS_ENTRE(a timestamp, b timestamp) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT trim_scale(round((extract(epoch FROM a) - extract(epoch FROM b)) * 1000) / 86400000)
$$;

CREATE OPERATOR pcr1.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = pcr1.DATA_MAIS_DIAS);
CREATE OPERATOR pcr1.+ (LEFTARG = timestamp, RIGHTARG = double precision, FUNCTION = pcr1.DATA_MAIS_DIAS);
CREATE OPERATOR pcr1.+ (LEFTARG = timestamp, RIGHTARG = bigint, FUNCTION = pcr1.DATA_MAIS_DIAS);
CREATE OPERATOR pcr1.+ (LEFTARG = timestamp, RIGHTARG = integer, FUNCTION = pcr1.DATA_MAIS_DIAS);
CREATE OPERATOR pcr1.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = pcr1.DIAS_MAIS_DATA);
CREATE OPERATOR pcr1.+ (LEFTARG = double precision, RIGHTARG = timestamp, FUNCTION = pcr1.DIAS_MAIS_DATA);
CREATE OPERATOR pcr1.+ (LEFTARG = bigint, RIGHTARG = timestamp, FUNCTION = pcr1.DIAS_MAIS_DATA);
CREATE OPERATOR pcr1.+ (LEFTARG = integer, RIGHTARG = timestamp, FUNCTION = pcr1.DIAS_MAIS_DATA);
CREATE OPERATOR pcr1.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = pcr1.DATA_MENOS_DIAS);
CREATE OPERATOR pcr1.- (LEFTARG = timestamp, RIGHTARG = double precision, FUNCTION = pcr1.DATA_MENOS_DIAS);
CREATE OPERATOR pcr1.- (LEFTARG = timestamp, RIGHTARG = bigint, FUNCTION = pcr1.DATA_MENOS_DIAS);
CREATE OPERATOR pcr1.- (LEFTARG = timestamp, RIGHTARG = integer, FUNCTION = pcr1.DATA_MENOS_DIAS);
CREATE OPERATOR pcr1.- (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = pcr1.DIAS_ENTRE);

-- Whole months when both days are the same day of the month or both are last days of their
-- months; otherwise the day and time difference counts in 31-day months. The compatibility
-- extension's own version drops the time of day.
CREATE FUNCTION pcr1.MONTHS_BETWEEN(a timestamp, b timestamp) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT trim_scale((extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b)
    + CASE
        WHEN extract(day FROM a) = extract(day FROM b)
          OR (a::date = (date_trunc('month', a) + interval '1 month - 1 day')::date
              AND b::date = (date_trunc('month', b) + interval '1 month - 1 day')::date) THEN 0
        ELSE (extract(day FROM a) * 86400 + extract(epoch FROM a::time)
              - extract(day FROM b) * 86400 - extract(epoch FROM b::time)) / (31 * 86400)
      END)
$$;

-- The extension's ADD_MONTHS drops the milliseconds; the day rule is its own.
CREATE FUNCTION pcr1.ADD_MONTHS(data timestamp, meses numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT oracle.add_months(data::date, trunc(meses)::integer) + (data - date_trunc('day', data))
$$;
CREATE FUNCTION pcr1.ADD_MONTHS(data timestamp, meses double precision) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.ADD_MONTHS(data, meses::numeric) $$;
CREATE FUNCTION pcr1.ADD_MONTHS(data timestamp, meses bigint) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.ADD_MONTHS(data, meses::numeric) $$;
CREATE FUNCTION pcr1.ADD_MONTHS(data timestamp, meses integer) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$ SELECT pcr1.ADD_MONTHS(data, meses::numeric) $$;

-- The grid's display routines. Lists are one line, each name once, in the order of the lot's
-- pen rows, blanks skipped; no name gives NULL, never an empty text.
CREATE FUNCTION pcr1.CURRAIS(lote numeric) RETURNS text LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT string_agg(x.v, ', ' ORDER BY x.o)
    FROM (SELECT C.CURRAL AS v, MIN(C.ID_LOTE_ABATE_CURRAL) AS o
            FROM VORTA_PEC.LOTE_ABATE_CURRAL C WHERE C.ID_LOTE_ABATE = $1 GROUP BY C.CURRAL) x
   WHERE btrim(x.v, ' ') <> ''
$$;

CREATE FUNCTION pcr1.NOME_PECUARISTA_LOTE(lote numeric) RETURNS text LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT string_agg(x.v, ', ' ORDER BY x.o)
    FROM (SELECT E.NOME AS v, MIN(C.ID_LOTE_ABATE_CURRAL) AS o
            FROM VORTA_PEC.LOTE_ABATE_CURRAL C
            JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO
            JOIN VORTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO
            JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO
            JOIN VORTA_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
           WHERE C.ID_LOTE_ABATE = $1 GROUP BY E.NOME) x
   WHERE btrim(x.v, ' ') <> ''
$$;

CREATE FUNCTION pcr1.NOME_PECUARISTA(ordem numeric) RETURNS text LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT NULLIF(E.NOME, '')
    FROM VORTA_PEC.ORDEM_COMPRA_GADO O
    JOIN VORTA_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
   WHERE O.ID_ORDEM_COMPRA_GADO = $1
   LIMIT 1
$$;

-- Provenance as a town: the lot's is the towns of the properties its pens came from; the
-- order's falls back to the property's name when the town is not known.
CREATE FUNCTION pcr1.PROPRIEDADE_RURAL_LOTE(lote numeric) RETURNS text LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT string_agg(x.v, ', ' ORDER BY x.o)
    FROM (SELECT P.CIDADE AS v, MIN(C.ID_LOTE_ABATE_CURRAL) AS o
            FROM VORTA_PEC.LOTE_ABATE_CURRAL C
            JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO
            JOIN VORTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO
            JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO
            JOIN VORTA_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL
           WHERE C.ID_LOTE_ABATE = $1 GROUP BY P.CIDADE) x
   WHERE btrim(x.v, ' ') <> ''
$$;

CREATE FUNCTION pcr1.PROPRIEDADE_RURAL(ordem numeric) RETURNS text LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT NULLIF(CASE WHEN P.CIDADE IS NULL OR P.CIDADE = '' THEN P.DESCRICAO ELSE P.CIDADE END, '')
    FROM VORTA_PEC.ORDEM_COMPRA_GADO O
    JOIN VORTA_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL
   WHERE O.ID_ORDEM_COMPRA_GADO = $1
   LIMIT 1
$$;

-- The species in the lot's pens; for a lot without pens, those the order received. The
-- second argument is not used.
CREATE FUNCTION pcr1.ESPECIE_GADO(ordem numeric, nao_usado numeric, lote numeric) RETURNS text
  LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT COALESCE(
    (SELECT string_agg(x.v, ', ' ORDER BY x.o)
       FROM (SELECT S.DESCRICAO AS v, MIN(C.ID_LOTE_ABATE_CURRAL) AS o
               FROM VORTA_PEC.LOTE_ABATE_CURRAL C
               JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO
               JOIN VORTA_PEC.ESPECIE_GADO S ON S.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO
              WHERE C.ID_LOTE_ABATE = $3 GROUP BY S.DESCRICAO) x
      WHERE btrim(x.v, ' ') <> ''),
    (SELECT string_agg(x.v, ', ' ORDER BY x.o)
       FROM (SELECT S.DESCRICAO AS v, MIN(I.ID_ITEM_RECEBIMENTO_GADO) AS o
               FROM VORTA_PEC.RECEBIMENTO_GADO R
               JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO
               JOIN VORTA_PEC.ESPECIE_GADO S ON S.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO
              WHERE R.ID_ORDEM_COMPRA_GADO = $1 GROUP BY S.DESCRICAO) x
      WHERE btrim(x.v, ' ') <> ''))
$$;

-- The downgrade is a column of the lot: NULL, or the destination the lot is downgraded to.
CREATE FUNCTION pcr1.RETORNA_PROXIMA_PROCEDENCIA(nao_usado1 numeric, nao_usado2 numeric, lote numeric) RETURNS numeric
  LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT ID_DESTINO_REBAIXADO FROM VORTA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = $3 LIMIT 1
$$;

CREATE FUNCTION pcr1.CONCATENA_NOTA_PRODUTOR(ordem numeric) RETURNS text LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT string_agg(N.NUMERO_NOTA_FISCAL_PRODUTOR, ', ' ORDER BY N.ID_NOTA_FISCAL_PRODUTOR)
    FROM VORTA_PEC.NOTA_FISCAL_PRODUTOR N
   WHERE N.ID_ORDEM_COMPRA_GADO = $1 AND btrim(N.NUMERO_NOTA_FISCAL_PRODUTOR, ' ') <> ''
$$;
)SQL";
}

} // namespace pcr1::database::plant
