#pragma once
// The period of the lists and reports: two texts ?1 and ?2, meant as YYYY-MM-DD, both days
// included, compared as texts and never checked.

// The calendar day of the date-and-time column `col` lies between ?1 and ?2. The day of a stored
// timestamp is its first ten characters, so the two range terms select a superset of the period
// (whatever texts the caller sends) and let the engine walk an index on the column; the date()
// condition alone decides which rows belong to it.
#define ZANTU_DIA_NO_PERIODO(col)                                             \
  col " >= ?1 AND " col " < substr(?2, 1, 10) || char(1114111) AND date(" col \
      ") BETWEEN ?1 "                                                         \
      "AND ?2"
