-- Tables of hAcunt.gdb. Text sizes are code-page-949 byte limits; each
-- VARCHAR holds that many characters, so any text within the byte limit fits.

CREATE TABLE ACCOUNT (
  CD1   INTEGER,
  CD2   INTEGER NOT NULL,
  GNAME VARCHAR(20),
  ODER  INTEGER
);

CREATE UNIQUE ASCENDING INDEX ACCOUNT_CD2 ON ACCOUNT (CD2);

-- IDAY and JPNO hold only digits, '.', '+', '-', blanks and A/P (the date
-- edit's mask and the key pattern), so they are ASCII: the engine builds
-- the keys of the three indexes over them by copying the bytes, where a
-- UTF8 key opens a character converter for every key. Every rewrite of the
-- running balances, and the collection of the versions it leaves, builds
-- those keys for every line it touches.
CREATE TABLE ACNTBOOK (
  IDAY   VARCHAR(10) CHARACTER SET ASCII,
  JKYU   VARCHAR(45),
  INMONY DOUBLE PRECISION,
  OTMONY DOUBLE PRECISION,
  SMMONY DOUBLE PRECISION,
  JPNO   VARCHAR(13) CHARACTER SET ASCII,
  ETC    VARCHAR(15),
  GCD2   INTEGER
);

-- By date, then key: the order of the ledger list both ways and of the
-- running balance, read along the index instead of sorted.
CREATE ASCENDING INDEX ACNTBOOK_IDAY ON ACNTBOOK (IDAY, JPNO);
CREATE DESCENDING INDEX ACNTBOOK_IDAY_DESC ON ACNTBOOK (IDAY, JPNO);
CREATE ASCENDING INDEX ACNTBOOK_JPNO ON ACNTBOOK (JPNO);
CREATE ASCENDING INDEX ACNTBOOK_GCD2 ON ACNTBOOK (GCD2);

CREATE TABLE CUSTOMER (
  MCD    INTEGER NOT NULL,
  GUBN   VARCHAR(4),
  SANGHO VARCHAR(20),
  MTEL   VARCHAR(15),
  MFAX   VARCHAR(15),
  ADDR   VARCHAR(90),
  EMAIL  VARCHAR(35),
  ZIP    VARCHAR(6),
  TAG    VARCHAR(1),
  MMEMO  BLOB SUB_TYPE TEXT
);
