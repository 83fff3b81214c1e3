-- The rows of the delivered file: the fourteen settings at their first-run values, the
-- service site's own engine rule, and the AUTOINCREMENT counters the ids continue from.
-- History and page log ship empty.
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (1, '0');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (2, '1');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (3, 'http://www.quorvane.cn/123.html');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (4, '0');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (5, '1');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (6, '16471');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (7, '0');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (8, '');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (9, '1');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (10, '1');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (11, '0');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (12, '');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (13, '0');
INSERT INTO qb_config (cfg_key, cfg_value) VALUES (14, '0');

INSERT INTO qb_domain_kernel (domain, kernel) VALUES ('www.quorvane.cn', 0);

INSERT INTO sqlite_sequence (name, seq) VALUES ('qb_fav', 65);
INSERT INTO sqlite_sequence (name, seq) VALUES ('qb_page_log', 5031);
INSERT INTO sqlite_sequence (name, seq) VALUES ('qb_history', 15293);
INSERT INTO sqlite_sequence (name, seq) VALUES ('qb_download', 214);
