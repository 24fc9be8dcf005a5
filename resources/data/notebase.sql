-- The template database, at schema version 8: the tables every later version
-- builds on. The first start makes notebase.db from this text, then the
-- upgrade brings it to the current version.
-- One statement per line group, each ended by a semicolon.

CREATE TABLE dbinfo (version INTEGER, lastupdatecount INTEGER, lastsynctime DOUBLE, syncrootfid TEXT);
INSERT INTO dbinfo (version, lastupdatecount, lastsynctime, syncrootfid) VALUES (8, 0, 0, '');

CREATE TABLE note (idx INTEGER PRIMARY KEY, title TEXT, folderidx INTEGER, regdate DOUBLE,
  text TEXT, summary TEXT, fontidx INTEGER, fontsize INTEGER, bgidx INTEGER, settitle INTEGER,
  createdate DOUBLE, duedate DOUBLE, notetype INTEGER, priority INTEGER, checked INTEGER,
  nodate INTEGER, editlock INTEGER, html INTEGER, repeatmode INTEGER,
  repeatdayofweek0 INTEGER, repeatdayofweek1 INTEGER, repeatdayofweek2 INTEGER,
  repeatdayofweek3 INTEGER, repeatdayofweek4 INTEGER, repeatdayofweek5 INTEGER,
  repeatdayofweek6 INTEGER, repeatunit INTEGER, repeatcount INTEGER,
  alarm INTEGER, alarmvalunit INTEGER, alarmvalcount INTEGER,
  attachinfo TEXT, image TEXT, draw TEXT, map TEXT, voice TEXT);

CREATE TABLE notefolder (idx INTEGER PRIMARY KEY, title TEXT, regdate DOUBLE, orderidx INTEGER,
  iconidx INTEGER, theme INTEGER, themetype INTEGER, fontidx INTEGER, fontsize INTEGER,
  bgidx INTEGER, listviewmode INTEGER, listorder INTEGER, listorder2 INTEGER, lock INTEGER,
  sync INTEGER, type INTEGER, itemcount INTEGER, "desc" TEXT);

CREATE TABLE memo (idx INTEGER PRIMARY KEY, text TEXT, fontidx INTEGER, fontsize INTEGER);
INSERT INTO memo (idx, text, fontidx, fontsize) VALUES (0, '', 0, 16);

CREATE TABLE syncfolder_ever (idx INTEGER PRIMARY KEY, servfolderid TEXT, localfolderid INTEGER,
  servupdate DOUBLE, localupdate DOUBLE);
CREATE TABLE syncnote_ever (idx INTEGER PRIMARY KEY, servnoteid TEXT, localnoteid INTEGER,
  servupdate DOUBLE, localupdate DOUBLE, servparentfid TEXT, localparentfid INTEGER);
CREATE TABLE syncfolder_google (idx INTEGER PRIMARY KEY, servfolderid TEXT, localfolderid INTEGER,
  servupdate DOUBLE, localupdate DOUBLE);
CREATE TABLE syncnote_google (idx INTEGER PRIMARY KEY, servnoteid TEXT, localnoteid INTEGER,
  servupdate DOUBLE, localupdate DOUBLE, servparentfid TEXT, localparentfid INTEGER);

-- A first folder and a welcome note that shows the sample pictures:
-- a photo, a drawing and a map (1 January 2026, 09:00 UTC).
INSERT INTO notefolder (idx, title, regdate, orderidx, iconidx, theme, themetype, fontidx, fontsize,
  bgidx, listviewmode, listorder, listorder2, lock, sync, type, itemcount, "desc")
  VALUES (1, 'My Notes', 1767258000, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 1, 0, 1, '');

INSERT INTO note (idx, title, folderidx, regdate, text, summary, fontidx, fontsize, bgidx, settitle,
  createdate, duedate, notetype, priority, checked, nodate, editlock, html, repeatmode,
  repeatdayofweek0, repeatdayofweek1, repeatdayofweek2, repeatdayofweek3, repeatdayofweek4,
  repeatdayofweek5, repeatdayofweek6, repeatunit, repeatcount, alarm, alarmvalunit, alarmvalcount,
  attachinfo, image, draw, map, voice)
  VALUES (1, 'Welcome', 1, 1767258000,
  'Welcome' || char(10) || 'A note can hold photos, drawings and maps.' || char(10) || char(10) || char(10),
  'Welcome A note can hold photos, drawings and maps.',
  0, 16, 0, 0, 1767258000, 0, 0, 0, 0, 1, 0, 273, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14,
  'IMAGE|51|DRAW|52|MAP|53', 'img_1.jpg', 'draw_1.jpg', '37.566500|126.978000|Seoul|map_1.jpg', '');
