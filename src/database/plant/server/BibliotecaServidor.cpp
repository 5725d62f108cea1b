/*
 * Builds the SQL script that installs the plant engine's functions in the pcr1 schema: a fixed
 * text of functions, then generated DECODE overloads, joined by bibliotecaServidor. The functions
 * treat an empty text as a null and read the session's date language and number characters from
 * custom settings that SET_NLS_PARAMETERS writes, falling back to AMERICAN and '.,'. An NLS text
 * passed to TO_CHAR, TO_DATE or TO_NUMBER overrides them through PARAMETRO_NLS. TO_DATE's RR years
 * follow the current year: in a year ending below 50, RR 30 stays in the current century and RR 70
 * goes to the previous one.
 */
#include "database/plant/server/DdlServidor.h"

#include <fmt/format.h>

namespace pcr1::database::plant {

// The plant engine's functions where the server's own, or the compatibility extension's, give
// another result. Every statement replaces what is there, so the same script makes them on a
// new plant and brings an older plant's up to date (pcr1-plantdb upgrade). Each function fixes
// its own search path, as the plant's routines do.
namespace {

// Order matters inside this text: each shorter overload of REPLACE, SUBSTR, REGEXP_REPLACE,
// TO_DATE, TO_NUMBER and TO_CHAR follows the form it calls, since the server checks an
// SQL-language body when it is created. Worked cases: SUBSTR('ABCDE', -2, 5) starts at 5 - 2 + 1 =
// 4 and gives 'DE'; NEXT_DAY from a Wednesday (dow 3) to MONDAY adds (1 - 3 + 6) % 7 + 1 = 5 days,
// and to the same weekday adds 7; TO_NUMBER('1.234,56', '9G999D99') under ',.' drops the group
// '.', reads ',' as the point and gives 1234.56.
constexpr const char* kBiblioteca = R"SQL(
-- The session's language for names of months and days: what SET_NLS_PARAMETERS set, else the
-- server's American names.
CREATE OR REPLACE FUNCTION pcr1.IDIOMA_DA_SESSAO() RETURNS text LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT COALESCE(NULLIF(current_setting('pcr1.nls_date_language', true), ''), 'AMERICAN')
$$;

-- Month names (1..12, then the abbreviations 13..24) and day names (1..7 from Sunday, then the
-- abbreviations 8..14) of a date language, in capitals.
CREATE OR REPLACE FUNCTION pcr1.NOMES_DOS_MESES(idioma text) RETURNS text[] LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
  SELECT CASE WHEN upper(btrim(idioma)) IN ('BRAZILIAN PORTUGUESE', 'PORTUGUESE') THEN
    ARRAY['JANEIRO','FEVEREIRO','MARÇO','ABRIL','MAIO','JUNHO','JULHO','AGOSTO','SETEMBRO','OUTUBRO','NOVEMBRO','DEZEMBRO',
          'JAN','FEV','MAR','ABR','MAI','JUN','JUL','AGO','SET','OUT','NOV','DEZ']
  WHEN upper(btrim(idioma)) IN ('AMERICAN', 'ENGLISH') THEN
    ARRAY['JANUARY','FEBRUARY','MARCH','APRIL','MAY','JUNE','JULY','AUGUST','SEPTEMBER','OCTOBER','NOVEMBER','DECEMBER',
          'JAN','FEB','MAR','APR','MAY','JUN','JUL','AUG','SEP','OCT','NOV','DEC'] END
$$;
CREATE OR REPLACE FUNCTION pcr1.NOMES_DOS_DIAS(idioma text) RETURNS text[] LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
  SELECT CASE WHEN upper(btrim(idioma)) IN ('BRAZILIAN PORTUGUESE', 'PORTUGUESE') THEN
    ARRAY['DOMINGO','SEGUNDA-FEIRA','TERÇA-FEIRA','QUARTA-FEIRA','QUINTA-FEIRA','SEXTA-FEIRA','SÁBADO',
          'DOM','SEG','TER','QUA','QUI','SEX','SÁB']
  WHEN upper(btrim(idioma)) IN ('AMERICAN', 'ENGLISH') THEN
    ARRAY['SUNDAY','MONDAY','TUESDAY','WEDNESDAY','THURSDAY','FRIDAY','SATURDAY','SUN','MON','TUE','WED','THU','FRI','SAT'] END
$$;

-- The plant's language settings: dates shown and read day first, the decimal comma, and the
-- Brazilian Portuguese names of months and days. Dates still leave the server in ISO form,
-- which is what the station reads.
CREATE OR REPLACE FUNCTION pcr1.SET_NLS_PARAMETERS() RETURNS void LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  PERFORM set_config('orafce.nls_date_format', 'DD/MM/YYYY', false);
  PERFORM set_config('DateStyle', 'ISO, DMY', false);
  PERFORM set_config('pcr1.nls_numeric_characters', ',.', false);
  PERFORM set_config('pcr1.nls_date_language', 'BRAZILIAN PORTUGUESE', false);
END
$$;

-- The NLS parameter text of TO_CHAR, TO_DATE and TO_NUMBER: NLS_NUMERIC_CHARACTERS,
-- NLS_DATE_LANGUAGE and NLS_CURRENCY; anything else is the engine's error.
CREATE OR REPLACE FUNCTION pcr1.PARAMETRO_NLS(nls text, nome text) RETURNS text LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog AS $$
DECLARE
  resto text := nls;
  achado text;
  par text[];
BEGIN
  IF nls IS NULL THEN RETURN NULL; END IF;
  LOOP
    resto := btrim(resto);
    EXIT WHEN resto = '';
    par := regexp_match(resto, '^(NLS_[A-Za-z_]+)\s*=\s*(''[^'']*''|[^'']*?)\s*(?=NLS_|$)', 'i');
    IF par IS NULL OR upper(par[1]) NOT IN ('NLS_NUMERIC_CHARACTERS', 'NLS_DATE_LANGUAGE', 'NLS_CURRENCY',
                                            'NLS_ISO_CURRENCY', 'NLS_DUAL_CURRENCY') THEN
      RAISE EXCEPTION 'ORA-12702: invalid NLS parameter string used in SQL function';
    END IF;
    IF upper(par[1]) = upper(nome) THEN achado := btrim(par[2], ''''); END IF;
    resto := substr(resto, length(substring(resto FROM '^(NLS_[A-Za-z_]+\s*=\s*(''[^'']*''|[^'']*?)\s*)(?=NLS_|$)')) + 1);
  END LOOP;
  RETURN achado;
END
$$;

-- NVL for a bind, a column or an expression of any text type, numbers of any kind, dates; an
-- empty text is a null.
CREATE OR REPLACE FUNCTION pcr1.NVL(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
  SELECT CASE WHEN a IS NULL OR a = '' THEN NULLIF(b, '') ELSE a END
$$;
CREATE OR REPLACE FUNCTION pcr1.NVL(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
  SELECT COALESCE(a, b)
$$;
CREATE OR REPLACE FUNCTION pcr1.NVL(a timestamp, b timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
  SELECT COALESCE(a, b)
$$;

-- Character functions whose results differ on the server: an empty result is a null,
-- positions count as the plant's engine counts them, every match is replaced.
CREATE OR REPLACE FUNCTION pcr1.TRANSLATE(t text, de text, para text) RETURNS text LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT CASE WHEN para = '' OR de = '' THEN NULL ELSE NULLIF(pg_catalog.translate(t, de, para), '') END
$$;
CREATE OR REPLACE FUNCTION pcr1.REPLACE(t text, busca text, troca text) RETURNS text LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
  SELECT CASE WHEN t IS NULL OR t = '' THEN NULL WHEN busca IS NULL OR busca = '' THEN t
              ELSE NULLIF(pg_catalog.replace(t, busca, COALESCE(troca, '')), '') END
$$;
CREATE OR REPLACE FUNCTION pcr1.REPLACE(t text, busca text) RETURNS text LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
  SELECT pcr1.REPLACE(t, busca, NULL)
$$;
CREATE OR REPLACE FUNCTION pcr1.SUBSTR(t text, inicio integer, quantos integer) RETURNS text LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT CASE WHEN quantos < 1 OR inicio > length(t) OR -inicio > length(t) THEN NULL
              ELSE NULLIF(pg_catalog.substr(t, CASE WHEN inicio > 0 THEN inicio WHEN inicio = 0 THEN 1
                                                   ELSE length(t) + inicio + 1 END, quantos), '') END
$$;
CREATE OR REPLACE FUNCTION pcr1.SUBSTR(t text, inicio integer) RETURNS text LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT pcr1.SUBSTR(t, inicio, 2147483647)
$$;
CREATE OR REPLACE FUNCTION pcr1.SUBSTR(t text, inicio numeric, quantos numeric) RETURNS text LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT pcr1.SUBSTR(t, trunc(inicio)::integer, LEAST(trunc(quantos), 2147483647)::integer)
$$;
CREATE OR REPLACE FUNCTION pcr1.SUBSTR(t text, inicio numeric) RETURNS text LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT pcr1.SUBSTR(t, trunc(inicio)::integer, 2147483647)
$$;
CREATE OR REPLACE FUNCTION pcr1.LENGTH(t text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT NULLIF(pg_catalog.length(t), 0)
$$;
CREATE OR REPLACE FUNCTION pcr1.LTRIM(t text, conjunto text) RETURNS text LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT NULLIF(pg_catalog.ltrim(t, conjunto), '')
$$;
CREATE OR REPLACE FUNCTION pcr1.LTRIM(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT NULLIF(pg_catalog.ltrim(t, ' '), '')
$$;
CREATE OR REPLACE FUNCTION pcr1.RTRIM(t text, conjunto text) RETURNS text LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT NULLIF(pg_catalog.rtrim(t, conjunto), '')
$$;
CREATE OR REPLACE FUNCTION pcr1.RTRIM(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT NULLIF(pg_catalog.rtrim(t, ' '), '')
$$;
CREATE OR REPLACE FUNCTION pcr1.REGEXP_REPLACE(t text, padrao text, troca text, inicio integer, ocorrencia integer, parametros text) RETURNS text
  LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
  SELECT CASE WHEN t IS NULL OR t = '' THEN NULL WHEN padrao IS NULL OR padrao = '' THEN t
              ELSE NULLIF(pg_catalog.regexp_replace(t, padrao, COALESCE(troca, ''), COALESCE(inicio, 1), COALESCE(ocorrencia, 0),
                                                    translate(COALESCE(parametros, ''), 'nmx', '')), '') END
$$;
CREATE OR REPLACE FUNCTION pcr1.REGEXP_REPLACE(t text, padrao text, troca text, inicio integer, ocorrencia integer) RETURNS text
  LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$ SELECT pcr1.REGEXP_REPLACE(t, padrao, troca, inicio, ocorrencia, NULL) $$;
CREATE OR REPLACE FUNCTION pcr1.REGEXP_REPLACE(t text, padrao text, troca text, inicio integer) RETURNS text
  LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$ SELECT pcr1.REGEXP_REPLACE(t, padrao, troca, inicio, 0, NULL) $$;
CREATE OR REPLACE FUNCTION pcr1.REGEXP_REPLACE(t text, padrao text, troca text) RETURNS text
  LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$ SELECT pcr1.REGEXP_REPLACE(t, padrao, troca, 1, 0, NULL) $$;
CREATE OR REPLACE FUNCTION pcr1.REGEXP_REPLACE(t text, padrao text) RETURNS text
  LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$ SELECT pcr1.REGEXP_REPLACE(t, padrao, NULL, 1, 0, NULL) $$;

-- MOD with a zero divisor gives the dividend.
CREATE OR REPLACE FUNCTION pcr1.MOD(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT CASE WHEN b = 0 THEN a ELSE pg_catalog.mod(a, b) END
$$;
CREATE OR REPLACE FUNCTION pcr1.MOD(a bigint, b bigint) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT CASE WHEN b = 0 THEN a ELSE pg_catalog.mod(a, b) END
$$;
CREATE OR REPLACE FUNCTION pcr1.MOD(a integer, b integer) RETURNS integer LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT CASE WHEN b = 0 THEN a ELSE pg_catalog.mod(a, b) END
$$;
CREATE OR REPLACE FUNCTION pcr1.MOD(a smallint, b smallint) RETURNS smallint LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT CASE WHEN b = 0 THEN a ELSE pg_catalog.mod(a, b) END
$$;

-- Dates: the time of day is kept, names are the session's language.
CREATE OR REPLACE FUNCTION pcr1.LAST_DAY(d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT date_trunc('month', d) + interval '1 month' - interval '1 day' + (d - date_trunc('day', d))
$$;
CREATE OR REPLACE FUNCTION pcr1.NEXT_DAY(d timestamp, dia text) RETURNS timestamp LANGUAGE plpgsql STABLE STRICT SET search_path = pg_catalog AS $$
DECLARE
  nomes text[] := pcr1.NOMES_DOS_DIAS(pcr1.IDIOMA_DA_SESSAO());
  nome text := rtrim(upper(dia));
  alvo integer;
BEGIN
  FOR k IN 1..7 LOOP
    IF nome LIKE nomes[k + 7] || '%' AND nomes[k] LIKE nome || '%' THEN alvo := k - 1; EXIT; END IF;
  END LOOP;
  IF alvo IS NULL THEN RAISE EXCEPTION 'ORA-01846: not a valid day of the week'; END IF;
  RETURN d + ((alvo - extract(dow FROM d)::integer + 6) % 7 + 1) * interval '1 day';
END
$$;

-- TO_DATE keeps the time and reads RR years, month names of the session's language (or the
-- NLS parameter's), and the session's date format when no mask is given.
CREATE OR REPLACE FUNCTION pcr1.TO_DATE(texto text, mascara text, nls text) RETURNS timestamp LANGUAGE plpgsql STABLE SET search_path = pg_catalog AS $$
DECLARE
  idioma text := COALESCE(pcr1.PARAMETRO_NLS(nls, 'NLS_DATE_LANGUAGE'), pcr1.IDIOMA_DA_SESSAO());
  meses text[] := pcr1.NOMES_DOS_MESES(idioma);
  m text := mascara;
  t text := upper(texto);
  rr boolean := false;
  resultado timestamp;
  ano integer;
  atual integer := extract(year FROM pcr1.SYSDATE())::integer;
BEGIN
  IF texto IS NULL OR texto = '' OR mascara IS NULL OR mascara = '' THEN RETURN NULL; END IF;
  IF meses IS NULL THEN RAISE EXCEPTION 'ORA-12702: invalid NLS parameter string used in SQL function'; END IF;
  IF m ~* 'MON' THEN
    -- A month name (full or abbreviated) becomes its number, read by MM.
    FOR k IN 1..12 LOOP
      IF position(meses[k] IN t) > 0 THEN t := replace(t, meses[k], lpad(k::text, 2, '0')); EXIT; END IF;
      IF position(meses[k + 12] IN t) > 0 THEN t := replace(t, meses[k + 12], lpad(k::text, 2, '0')); EXIT; END IF;
    END LOOP;
    m := regexp_replace(m, 'MONTH|MON', 'MM', 'gi');
  END IF;
  IF m ~* 'RRRR' THEN
    m := regexp_replace(m, 'RRRR', 'YYYY', 'gi');
  ELSIF m ~* 'RR' THEN
    m := regexp_replace(m, 'RR', 'YYYY', 'gi');
    rr := true;
  END IF;
  BEGIN
    resultado := pg_catalog.to_timestamp(t, m)::timestamp;
  EXCEPTION WHEN OTHERS THEN
    RAISE EXCEPTION 'ORA-01861: literal does not match format string';
  END;
  ano := extract(year FROM resultado)::integer;
  -- A mask without the month takes the current one, as the plant's engine does (the server's
  -- rule is January).
  IF m !~* '(MM|DDD|J)' THEN
    resultado := resultado + (extract(month FROM pcr1.SYSDATE())::integer - 1) * interval '1 month';
  END IF;
  IF rr AND ano < 100 THEN
    ano := CASE WHEN ano < 50 THEN (CASE WHEN atual % 100 < 50 THEN atual / 100 * 100 ELSE atual / 100 * 100 + 100 END)
                ELSE (CASE WHEN atual % 100 < 50 THEN atual / 100 * 100 - 100 ELSE atual / 100 * 100 END) END + ano;
    resultado := make_timestamp(ano, extract(month FROM resultado)::integer, extract(day FROM resultado)::integer,
                                extract(hour FROM resultado)::integer, extract(minute FROM resultado)::integer,
                                extract(second FROM resultado));
  END IF;
  RETURN resultado;
END
$$;
CREATE OR REPLACE FUNCTION pcr1.TO_DATE(texto text, mascara text) RETURNS timestamp LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT pcr1.TO_DATE(texto, mascara, NULL)
$$;
CREATE OR REPLACE FUNCTION pcr1.TO_DATE(texto text) RETURNS timestamp LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT CASE WHEN texto ~ '^\s*\d{4}-\d\d-\d\d' THEN texto::timestamp
              ELSE pcr1.TO_DATE(texto, COALESCE(NULLIF(current_setting('orafce.nls_date_format', true), ''), 'YYYY-MM-DD'), NULL) END
$$;
-- TO_NUMBER as the plant's engine reads a text: by the mask's elements (9 0 . , D G $ L S MI PR
-- X EEEE) with the session's (or the NLS parameter's) decimal and group characters and currency,
-- or without a mask by the session's decimal character.
CREATE OR REPLACE FUNCTION pcr1.TO_NUMBER(texto text, mascara text, nls text) RETURNS numeric LANGUAGE plpgsql STABLE SET search_path = pg_catalog AS $$
DECLARE
  caracteres text := COALESCE(pcr1.PARAMETRO_NLS(nls, 'NLS_NUMERIC_CHARACTERS'),
                              NULLIF(current_setting('pcr1.nls_numeric_characters', true), ''), '.,');
  moeda text := COALESCE(pcr1.PARAMETRO_NLS(nls, 'NLS_CURRENCY'),
                         CASE WHEN pcr1.IDIOMA_DA_SESSAO() = 'BRAZILIAN PORTUGUESE' THEN 'R$' ELSE '$' END);
  m text := upper(mascara);
  t text := btrim(texto);
  negativo boolean := false;
  decimal text;
  grupo text;
  inteiros integer;
  v numeric;
BEGIN
  IF texto IS NULL OR texto = '' OR mascara IS NULL OR mascara = '' THEN RETURN NULL; END IF;
  m := regexp_replace(m, '^FM', '');
  IF position('X' IN m) > 0 THEN
    IF t !~* '^[0-9a-f]+$' OR length(t) > length(m) THEN RAISE EXCEPTION 'ORA-01722: invalid number'; END IF;
    v := 0;
    FOR k IN 1..length(t) LOOP
      v := v * 16 + position(lower(substr(t, k, 1)) IN '0123456789abcdef') - 1;
    END LOOP;
    RETURN v;
  END IF;
  IF m LIKE '%PR' THEN
    m := left(m, -2);
    IF t LIKE '<%>' THEN negativo := true; t := substr(t, 2, length(t) - 2); END IF;
  ELSIF m LIKE '%MI' THEN
    m := left(m, -2);
    IF t LIKE '%-' THEN negativo := true; END IF;
    t := rtrim(t, '-+ ');
  ELSIF m LIKE 'S%' OR m LIKE '%S' THEN
    IF m LIKE 'S%' THEN m := substr(m, 2); negativo := left(t, 1) = '-'; t := substr(t, 2);
    ELSE m := left(m, -1); negativo := right(t, 1) = '-'; t := left(t, -1); END IF;
  ELSIF left(t, 1) IN ('-', '+') THEN
    negativo := left(t, 1) = '-';
    t := substr(t, 2);
  END IF;
  t := btrim(t);
  IF position('$' IN m) > 0 OR position('L' IN m) > 0 THEN
    IF position('$' IN m) > 0 THEN moeda := '$'; END IF;
    m := translate(m, '$L', '');
    IF left(t, length(moeda)) = moeda THEN t := substr(t, length(moeda) + 1);
    ELSIF right(t, length(moeda)) = moeda THEN t := left(t, -length(moeda));
    ELSE RAISE EXCEPTION 'ORA-01722: invalid number'; END IF;
    t := btrim(t);
    IF NOT negativo AND left(t, 1) = '-' THEN negativo := true; t := substr(t, 2); END IF;
  END IF;
  IF position('EEEE' IN m) > 0 THEN
    BEGIN
      v := replace(t, left(caracteres, 1), '.')::numeric;
    EXCEPTION WHEN OTHERS THEN RAISE EXCEPTION 'ORA-01722: invalid number'; END;
    RETURN CASE WHEN negativo THEN -v ELSE v END;
  END IF;
  IF m ~ '[DG]' THEN decimal := left(caracteres, 1); grupo := right(caracteres, 1);
  ELSE decimal := '.'; grupo := ','; END IF;
  inteiros := length(regexp_replace(split_part(translate(m, 'D', '.'), '.', 1), '[^09]', '', 'g'));
  IF length(regexp_replace(split_part(t, decimal, 1), '[^0-9]', '', 'g')) > inteiros
     AND split_part(t, decimal, 1) <> '0' THEN
    RAISE EXCEPTION 'ORA-01722: invalid number';
  END IF;
  t := replace(replace(replace(t, grupo, ''), decimal, '#'), '#', '.');
  IF t !~ '^[0-9]*\.?[0-9]*$' OR t !~ '[0-9]' THEN RAISE EXCEPTION 'ORA-01722: invalid number'; END IF;
  v := t::numeric;
  RETURN CASE WHEN negativo THEN -v ELSE v END;
END
$$;
CREATE OR REPLACE FUNCTION pcr1.TO_NUMBER(texto text, mascara text) RETURNS numeric LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT pcr1.TO_NUMBER(texto, mascara, NULL)
$$;
CREATE OR REPLACE FUNCTION pcr1.TO_NUMBER(texto text) RETURNS numeric LANGUAGE plpgsql STABLE SET search_path = pg_catalog AS $$
DECLARE
  decimal text := left(COALESCE(NULLIF(current_setting('pcr1.nls_numeric_characters', true), ''), '.,'), 1);
  t text := btrim(texto);
BEGIN
  IF t IS NULL OR t = '' THEN RETURN NULL; END IF;
  -- The session's decimal character reads the number; the point of a numeric literal also does.
  IF decimal <> '.' AND position('.' IN t) = 0 THEN t := replace(t, decimal, '.'); END IF;
  RETURN t::numeric;
EXCEPTION WHEN invalid_text_representation THEN
  RAISE EXCEPTION 'ORA-01722: invalid number';
END
$$;
-- A number with a mask: D and G are the decimal and group characters of the session (or of the
-- NLS_NUMERIC_CHARACTERS given); "." and "," in a mask stay themselves, as on the plant's engine.
-- The server writes D and G by its own locale, so they are put right after; B, EEEE and $ are
-- written as the plant's engine writes them.
CREATE OR REPLACE FUNCTION pcr1.TO_CHAR(numero numeric, mascara text, nls text) RETURNS text
  LANGUAGE plpgsql STABLE SET search_path = pg_catalog AS $$
DECLARE
  caracteres text;
  texto text;
  m text := mascara;
  branco boolean := false;
  dolar boolean := false;
  fm boolean;
BEGIN
  IF numero IS NULL OR mascara IS NULL OR mascara = '' THEN RETURN NULL; END IF;
  IF nls IS NULL THEN
    caracteres := COALESCE(NULLIF(current_setting('pcr1.nls_numeric_characters', true), ''), '.,');
  ELSE
    caracteres := pcr1.PARAMETRO_NLS(nls, 'NLS_NUMERIC_CHARACTERS');
  END IF;
  fm := upper(m) LIKE 'FM%';
  IF m ~* '^(FM)?B' THEN branco := true; m := regexp_replace(m, '^(FM)?B', '\1', 'i'); END IF;
  IF position('$' IN m) > 0 THEN dolar := true; m := replace(m, '$', ''); END IF;
  IF upper(m) LIKE '%EEEE' THEN
    -- The server writes a small e and takes no FM with it.
    texto := upper(pg_catalog.to_char(numero, regexp_replace(m, '^FM', '', 'i')));
    texto := CASE WHEN fm THEN btrim(texto) ELSE ' ' || texto END;
  ELSE
    texto := pg_catalog.to_char(numero, m);
  END IF;
  IF branco AND trunc(numero) = 0 THEN
    texto := CASE WHEN numero = 0 THEN repeat(' ', length(texto))
                  ELSE regexp_replace(texto, '0(?=[.,]|$)', ' ') END;
  END IF;
  IF dolar THEN texto := regexp_replace(texto, '(\d|\.|,|#)', '$\1'); END IF;
  IF caracteres IS NOT NULL AND upper(m) ~ '[DG]' THEN
    texto := translate(texto, '.,', caracteres);
  END IF;
  RETURN texto;
END
$$;
-- Numbers in English words, as the plant's engine spells them (SP, SPTH, YEAR).
CREATE OR REPLACE FUNCTION pcr1.POR_EXTENSO(n bigint) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
DECLARE
  unidades text[] := ARRAY['ZERO','ONE','TWO','THREE','FOUR','FIVE','SIX','SEVEN','EIGHT','NINE','TEN','ELEVEN','TWELVE',
                           'THIRTEEN','FOURTEEN','FIFTEEN','SIXTEEN','SEVENTEEN','EIGHTEEN','NINETEEN'];
  dezenas text[] := ARRAY['','TWENTY','THIRTY','FORTY','FIFTY','SIXTY','SEVENTY','EIGHTY','NINETY'];
  escalas bigint[] := ARRAY[1000000000, 1000000, 1000, 100];
  nomes text[] := ARRAY['BILLION','MILLION','THOUSAND','HUNDRED'];
BEGIN
  IF n < 0 THEN RETURN 'MINUS ' || pcr1.POR_EXTENSO(-n); END IF;
  IF n < 20 THEN RETURN unidades[n + 1]; END IF;
  IF n < 100 THEN
    RETURN dezenas[n / 10] || CASE WHEN n % 10 <> 0 THEN '-' || unidades[n % 10 + 1] ELSE '' END;
  END IF;
  FOR k IN 1..4 LOOP
    IF n >= escalas[k] THEN
      RETURN pcr1.POR_EXTENSO(n / escalas[k]) || ' ' || nomes[k]
             || CASE WHEN n % escalas[k] <> 0 THEN ' ' || pcr1.POR_EXTENSO(n % escalas[k]) ELSE '' END;
    END IF;
  END LOOP;
END
$$;
CREATE OR REPLACE FUNCTION pcr1.ORDINAL_POR_EXTENSO(n bigint) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
DECLARE
  palavras text := pcr1.POR_EXTENSO(n);
  ultima text := substring(palavras FROM '([A-Z]+)$');
  inicio text := left(palavras, length(palavras) - length(ultima));
BEGIN
  RETURN inicio || CASE ultima WHEN 'ONE' THEN 'FIRST' WHEN 'TWO' THEN 'SECOND' WHEN 'THREE' THEN 'THIRD'
                    WHEN 'FIVE' THEN 'FIFTH' WHEN 'EIGHT' THEN 'EIGHTH' WHEN 'NINE' THEN 'NINTH' WHEN 'TWELVE' THEN 'TWELFTH'
                    ELSE CASE WHEN right(ultima, 1) = 'Y' THEN left(ultima, -1) || 'IETH' ELSE ultima || 'TH' END END;
END
$$;

-- A name in the case of the element as written: "MON" -> "DEZ", "Mon" -> "Dez", "mon" -> "dez".
CREATE OR REPLACE FUNCTION pcr1.NA_CAIXA_DE(nome text, escrito text) RETURNS text LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT CASE WHEN left(escrito, 1) ~ '[a-z]' THEN lower(nome)
              WHEN substr(regexp_replace(escrito, '[^A-Za-z]', '', 'g'), 2, 1) ~ '[a-z]' THEN initcap(nome)
              ELSE upper(nome) END
$$;

-- TO_CHAR of a date as the plant's engine writes it: month and day names in the session's
-- language (or the NLS parameter's), FM toggling the padding for the rest of the mask, SP, SPTH
-- and YEAR spelled in English. The number elements are the server's own.
CREATE OR REPLACE FUNCTION pcr1.TO_CHAR(d timestamp, mascara text, nls text) RETURNS text
  LANGUAGE plpgsql STABLE SET search_path = pg_catalog AS $$
DECLARE
  idioma text := COALESCE(pcr1.PARAMETRO_NLS(nls, 'NLS_DATE_LANGUAGE'), pcr1.IDIOMA_DA_SESSAO());
  meses text[] := pcr1.NOMES_DOS_MESES(idioma);
  dias text[] := pcr1.NOMES_DOS_DIAS(idioma);
  numericos text[] := ARRAY['SYYYY','IYYY','YYYY','RRRR','SSSSS','HH24','HH12','DDD','IYY','YYY','IY','YY','RR','MM','DD',
                            'HH','MI','SS','WW','IW','CC','RM','Y','I','Q','W','J','D'];
  m text := mascara;
  u text;
  saida text := '';
  fm boolean := false;
  i integer := 1;
  elemento text;
  escrito text;
  sufixo text;
  nome text;
  largura integer;
  n bigint;
  fim integer;
BEGIN
  IF d IS NULL OR mascara IS NULL OR mascara = '' THEN RETURN NULL; END IF;
  IF meses IS NULL THEN RAISE EXCEPTION 'ORA-12702: invalid NLS parameter string used in SQL function'; END IF;
  u := upper(m);
  -- A mask of numbers and punctuation only reads alike on the server.
  IF u !~ '(MON|DAY|DY|YEAR|SP|FM|FX|RR|SYYYY|SSSSS|AM|PM|A\.M\.|P\.M\.)' THEN RETURN NULLIF(pg_catalog.to_char(d, m), ''); END IF;
  WHILE i <= length(m) LOOP
    IF substr(m, i, 1) = '"' THEN
      fim := position('"' IN substr(m, i + 1));
      IF fim = 0 THEN RAISE EXCEPTION 'ORA-01821: date format not recognized'; END IF;
      saida := saida || substr(m, i + 1, fim - 1);
      i := i + fim + 1;
      CONTINUE;
    END IF;
    IF substr(u, i, 2) = 'FM' THEN fm := NOT fm; i := i + 2; CONTINUE; END IF;
    IF substr(u, i, 2) = 'FX' THEN i := i + 2; CONTINUE; END IF;
    elemento := NULL;
    FOREACH nome IN ARRAY ARRAY['SYEAR','YEAR','MONTH','MON','DAY','DY','A.M.','P.M.','AM','PM'] LOOP
      IF substr(u, i, length(nome)) = nome THEN elemento := nome; EXIT; END IF;
    END LOOP;
    IF elemento IS NOT NULL THEN
      escrito := substr(m, i, length(elemento));
      i := i + length(elemento);
      IF elemento IN ('MONTH', 'MON') THEN
        nome := meses[extract(month FROM d)::integer + CASE WHEN elemento = 'MON' THEN 12 ELSE 0 END];
        largura := (SELECT max(length(x)) FROM unnest(meses[CASE WHEN elemento = 'MON' THEN 13 ELSE 1 END:
                                                            CASE WHEN elemento = 'MON' THEN 24 ELSE 12 END]) x);
      ELSIF elemento IN ('DAY', 'DY') THEN
        nome := dias[extract(dow FROM d)::integer + 1 + CASE WHEN elemento = 'DY' THEN 7 ELSE 0 END];
        largura := (SELECT max(length(x)) FROM unnest(dias[CASE WHEN elemento = 'DY' THEN 8 ELSE 1 END:
                                                           CASE WHEN elemento = 'DY' THEN 14 ELSE 7 END]) x);
      ELSIF elemento IN ('YEAR', 'SYEAR') THEN
        n := extract(year FROM d)::bigint;
        nome := CASE WHEN n % 100 < 10 OR n < 1000 THEN pcr1.POR_EXTENSO(n)
                     ELSE pcr1.POR_EXTENSO(n / 100) || ' ' || pcr1.POR_EXTENSO(n % 100) END;
        largura := 0;
      ELSE
        nome := CASE WHEN extract(hour FROM d) < 12 THEN regexp_replace(elemento, '^P', 'A') ELSE regexp_replace(elemento, '^A', 'P') END;
        largura := 0;
      END IF;
      nome := pcr1.NA_CAIXA_DE(nome, escrito);
      IF NOT fm AND length(nome) < largura THEN nome := rpad(nome, largura); END IF;
      saida := saida || nome;
      CONTINUE;
    END IF;
    FOREACH nome IN ARRAY numericos LOOP
      IF substr(u, i, length(nome)) = nome THEN elemento := nome; EXIT; END IF;
    END LOOP;
    IF elemento IS NULL THEN
      IF substr(m, i, 1) ~ '[A-Za-z]' THEN RAISE EXCEPTION 'ORA-01821: date format not recognized'; END IF;
      saida := saida || substr(m, i, 1);
      i := i + 1;
      CONTINUE;
    END IF;
    escrito := substr(m, i, length(elemento));
    i := i + length(elemento);
    sufixo := NULL;
    FOREACH nome IN ARRAY ARRAY['SPTH','THSP','SP','TH'] LOOP
      IF substr(u, i, length(nome)) = nome THEN sufixo := nome; EXIT; END IF;
    END LOOP;
    elemento := CASE elemento WHEN 'SYYYY' THEN 'YYYY' WHEN 'RRRR' THEN 'YYYY' WHEN 'RR' THEN 'YY'
                              WHEN 'SSSSS' THEN 'SSSS' ELSE elemento END;
    IF sufixo IN ('SP', 'SPTH', 'THSP') THEN
      n := pg_catalog.to_char(d, 'FM' || elemento)::bigint;
      nome := CASE WHEN sufixo = 'SP' THEN pcr1.POR_EXTENSO(n) ELSE pcr1.ORDINAL_POR_EXTENSO(n) END;
      saida := saida || pcr1.NA_CAIXA_DE(nome, escrito);
      i := i + length(sufixo);
    ELSIF sufixo = 'TH' THEN
      saida := saida || pg_catalog.to_char(d, CASE WHEN fm THEN 'FM' ELSE '' END || elemento || substr(m, i, 2));
      i := i + 2;
    ELSE
      saida := saida || pg_catalog.to_char(d, CASE WHEN fm THEN 'FM' ELSE '' END
                                             || CASE WHEN elemento = 'RM' THEN escrito ELSE elemento END);
    END IF;
  END LOOP;
  RETURN NULLIF(saida, '');
END
$$;
CREATE OR REPLACE FUNCTION pcr1.TO_CHAR(d timestamp, mascara text) RETURNS text LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT pcr1.TO_CHAR(d, mascara, NULL)
$$;
CREATE OR REPLACE FUNCTION pcr1.TO_CHAR(numero numeric, mascara text) RETURNS text
  LANGUAGE sql STABLE SET search_path = pg_catalog AS $$ SELECT pcr1.TO_CHAR(numero, mascara, NULL) $$;
CREATE OR REPLACE FUNCTION pcr1.TO_CHAR(numero double precision, mascara text) RETURNS text
  LANGUAGE sql STABLE SET search_path = pg_catalog AS $$ SELECT pcr1.TO_CHAR(numero::numeric, mascara, NULL) $$;
CREATE OR REPLACE FUNCTION pcr1.TO_CHAR(numero double precision, mascara text, nls text) RETURNS text
  LANGUAGE sql STABLE SET search_path = pg_catalog AS $$ SELECT pcr1.TO_CHAR(numero::numeric, mascara, nls) $$;
CREATE OR REPLACE FUNCTION pcr1.TO_CHAR(numero bigint, mascara text) RETURNS text
  LANGUAGE sql STABLE SET search_path = pg_catalog AS $$ SELECT pcr1.TO_CHAR(numero::numeric, mascara, NULL) $$;
CREATE OR REPLACE FUNCTION pcr1.TO_CHAR(numero bigint, mascara text, nls text) RETURNS text
  LANGUAGE sql STABLE SET search_path = pg_catalog AS $$ SELECT pcr1.TO_CHAR(numero::numeric, mascara, nls) $$;
CREATE OR REPLACE FUNCTION pcr1.TO_CHAR(numero integer, mascara text) RETURNS text
  LANGUAGE sql STABLE SET search_path = pg_catalog AS $$ SELECT pcr1.TO_CHAR(numero::numeric, mascara, NULL) $$;
CREATE OR REPLACE FUNCTION pcr1.TO_CHAR(numero integer, mascara text, nls text) RETURNS text
  LANGUAGE sql STABLE SET search_path = pg_catalog AS $$ SELECT pcr1.TO_CHAR(numero::numeric, mascara, nls) $$;
)SQL";

// DECODE with more search and result pairs than the compatibility extension takes (it stops at
// three and a default). The expression and the searches share one type, whatever text, number or
// date types they mix; a null matches a null. Results are texts, numbers or dates.
std::string decodesLongos() {
  // The largest overload, 30 pairs with a default, takes 1 + 60 + 1 = 62 arguments, within the
  // server's default limit of 100 function arguments.
  constexpr int kPares = 30;
  // Collects one CREATE statement per overload: 3 result types, 27 pair counts (4 to 30), with and
  // without a default, 162 statements in all.
  std::string sql;
  // The result type picks the overload: results and the default are declared as this type, while
  // the expression and the searches are anycompatible and resolve among themselves, so one result
  // type serves searches of any kind.
  for (const char* tipo : {"text", "numeric", "timestamp"})
    for (int pares = 4; pares <= kPares; ++pares)
      for (const bool padrao : {false, true}) {
        // The signature opens with the expression's type and the CASE text starts empty; both grow
        // by one pair per step.
        std::string argumentos = "anycompatible", casos;
        for (int p = 0; p < pares; ++p) {
          // Each pair adds a search as anycompatible and a result as the result type, so pair p,
          // counted from 0, holds parameters 2p+2 and 2p+3.
          argumentos += fmt::format(", anycompatible, {}", tipo);
          // IS NOT DISTINCT FROM lets a null expression match a null search, which = would not.
          // For four pairs the cases read " WHEN $1 IS NOT DISTINCT FROM $2 THEN $3" through "...
          // $8 THEN $9".
          casos += fmt::format(" WHEN $1 IS NOT DISTINCT FROM ${} THEN ${}", 2 * p + 2, 2 * p + 3);
        }
        // A default adds one more argument of the result type at position 2·pares+2, $10 for four
        // pairs. Overloads with a default take an even number of arguments and those without an
        // odd one, so no two overloads of one result type share a count.
        if (padrao) argumentos += fmt::format(", {}", tipo);
        // The placeholders are positional, and fmt passes $ and $$ through unchanged, so "${}"
        // yields $10 and the body stays dollar-quoted SQL. Without a default the CASE has no ELSE
        // and gives NULL when no search matches.
        sql += fmt::format("CREATE OR REPLACE FUNCTION pcr1.DECODE({0}) RETURNS {1} LANGUAGE sql IMMUTABLE "
                           "SET search_path = pg_catalog AS $$ SELECT CASE{2}{3} END $$;\n",
                           argumentos, tipo, casos, padrao ? fmt::format(" ELSE ${}", 2 * pares + 2) : "");
      }
  // Every generated statement ends with a semicolon and a newline, so the text can follow
  // kBiblioteca directly.
  return sql;
}

} // namespace

// The fixed functions come first, then the generated DECODE overloads; kBiblioteca ends on a
// newline after its last statement, so the two join without a separator.
std::string bibliotecaServidor() { return kBiblioteca + decodesLongos(); }

} // namespace pcr1::database::plant
