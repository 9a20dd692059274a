-- The default layout for Chinese: the same arrangement as db-en.sql with the folders named in
-- Chinese. Run with the resources folder as the working folder.
.read db-en.sql
UPDATE groups SET title = '实用工具' WHERE title = 'Utilities';
UPDATE groups SET title = '媒体' WHERE title = 'Media';
