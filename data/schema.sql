-- The tables of dat/data.dat as the installer delivers them. The browser never creates,
-- alters or drops a table; make_data builds the file from this text at build time.
CREATE TABLE qb_config (
  cfg_key int not null primary key,
  cfg_value varchar(255) not null
);

CREATE TABLE qb_fav (
  id integer PRIMARY KEY autoincrement,
  fav_name varchar(50) not null,
  fav_url varchar(255) not null,
  ranking int not null
);
CREATE INDEX idx_qb_fav_ranking ON qb_fav (ranking);

CREATE TABLE qb_history (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  site_name varchar (255) NOT NULL,
  site_url varchar (255) NOT NULL,
  create_time INTEGER NOT NULL,
  isclose INTEGER NOT NULL
);
CREATE INDEX idx_qb_history_time_close ON qb_history (create_time, isclose);

CREATE TABLE qb_page_log (
  id integer PRIMARY KEY AUTOINCREMENT,
  url varchar(500) not null
);

CREATE TABLE qb_download (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  file_name varchar (255) NOT NULL,
  url varchar (1000) NOT NULL,
  position INTEGER NOT NULL,
  total_size INTEGER NOT NULL,
  finished INTEGER NOT NULL,
  create_time INTEGER NOT NULL
);
CREATE INDEX idx_qb_download_create_time ON qb_download (create_time);
CREATE INDEX idx_qb_download_url ON qb_download (url);
CREATE INDEX idx_qb_download_finished ON qb_download (finished);

CREATE TABLE qb_domain_kernel (
  domain VARCHAR( 255 ) NOT NULL PRIMARY KEY,
  kernel INTEGER NOT NULL
);
CREATE INDEX idx_qb_domain_kernel_domain ON qb_domain_kernel (domain);
