-- The default layout offered on a first start when the retired system launcher's database is
-- absent, in that database's format. Applications are named by their identifiers: desktop file
-- ids on Linux, bundle identifiers on macOS. Entries for applications that are not installed are
-- dropped when the layout is reconciled with the installed applications.
--
-- Item types: 1 root page, 2 folder, 3 page, 4 application. parent_id 0 marks a root row; the
-- row with uuid ROOTPAGE holds the pages.
CREATE TABLE items (rowid INTEGER PRIMARY KEY ASC, uuid VARCHAR, flags INTEGER, type INTEGER, parent_id INTEGER NOT NULL, ordering INTEGER);
CREATE TABLE apps (item_id INTEGER PRIMARY KEY, title VARCHAR, bundleid VARCHAR, storeid VARCHAR, category_id INTEGER, moddate REAL, bookmark BLOB);
CREATE TABLE groups (item_id INTEGER PRIMARY KEY, category_id INTEGER, title VARCHAR);

BEGIN;
INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0);

-- Page 1
INSERT INTO items VALUES (11, 'default-page-1', 0, 3, 1, 0);
INSERT INTO items VALUES (12, 'org.gnome.Nautilus', 0, 4, 11, 0); INSERT INTO apps VALUES (12, 'Files', 'org.gnome.Nautilus', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (13, 'firefox-esr', 0, 4, 11, 1); INSERT INTO apps VALUES (13, 'Firefox ESR', 'firefox-esr', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (14, 'firefox', 0, 4, 11, 2); INSERT INTO apps VALUES (14, 'Firefox', 'firefox', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (15, 'org.mozilla.firefox', 0, 4, 11, 3); INSERT INTO apps VALUES (15, 'Firefox', 'org.mozilla.firefox', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (16, 'chromium', 0, 4, 11, 4); INSERT INTO apps VALUES (16, 'Chromium', 'chromium', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (17, 'google-chrome', 0, 4, 11, 5); INSERT INTO apps VALUES (17, 'Google Chrome', 'google-chrome', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (18, 'thunderbird', 0, 4, 11, 6); INSERT INTO apps VALUES (18, 'Thunderbird', 'thunderbird', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (19, 'org.mozilla.Thunderbird', 0, 4, 11, 7); INSERT INTO apps VALUES (19, 'Thunderbird', 'org.mozilla.Thunderbird', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (20, 'org.gnome.Terminal', 0, 4, 11, 8); INSERT INTO apps VALUES (20, 'Terminal', 'org.gnome.Terminal', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (21, 'org.gnome.Console', 0, 4, 11, 9); INSERT INTO apps VALUES (21, 'Console', 'org.gnome.Console', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (22, 'org.gnome.TextEditor', 0, 4, 11, 10); INSERT INTO apps VALUES (22, 'Text Editor', 'org.gnome.TextEditor', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (23, 'org.gnome.gedit', 0, 4, 11, 11); INSERT INTO apps VALUES (23, 'gedit', 'org.gnome.gedit', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (24, 'libreoffice-writer', 0, 4, 11, 12); INSERT INTO apps VALUES (24, 'LibreOffice Writer', 'libreoffice-writer', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (25, 'libreoffice-calc', 0, 4, 11, 13); INSERT INTO apps VALUES (25, 'LibreOffice Calc', 'libreoffice-calc', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (26, 'libreoffice-impress', 0, 4, 11, 14); INSERT INTO apps VALUES (26, 'LibreOffice Impress', 'libreoffice-impress', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (27, 'org.gnome.Settings', 0, 4, 11, 15); INSERT INTO apps VALUES (27, 'Settings', 'org.gnome.Settings', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (28, 'gnome-control-center', 0, 4, 11, 16); INSERT INTO apps VALUES (28, 'Settings', 'gnome-control-center', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (29, 'org.kde.dolphin', 0, 4, 11, 17); INSERT INTO apps VALUES (29, 'Dolphin', 'org.kde.dolphin', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (30, 'org.kde.konsole', 0, 4, 11, 18); INSERT INTO apps VALUES (30, 'Konsole', 'org.kde.konsole', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (31, 'com.apple.Safari', 0, 4, 11, 19); INSERT INTO apps VALUES (31, 'Safari', 'com.apple.Safari', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (32, 'com.apple.mail', 0, 4, 11, 20); INSERT INTO apps VALUES (32, 'Mail', 'com.apple.mail', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (33, 'com.apple.iCal', 0, 4, 11, 21); INSERT INTO apps VALUES (33, 'Calendar', 'com.apple.iCal', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (34, 'com.apple.AddressBook', 0, 4, 11, 22); INSERT INTO apps VALUES (34, 'Contacts', 'com.apple.AddressBook', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (35, 'com.apple.Notes', 0, 4, 11, 23); INSERT INTO apps VALUES (35, 'Notes', 'com.apple.Notes', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (36, 'com.apple.reminders', 0, 4, 11, 24); INSERT INTO apps VALUES (36, 'Reminders', 'com.apple.reminders', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (37, 'com.apple.Maps', 0, 4, 11, 25); INSERT INTO apps VALUES (37, 'Maps', 'com.apple.Maps', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (38, 'com.apple.Photos', 0, 4, 11, 26); INSERT INTO apps VALUES (38, 'Photos', 'com.apple.Photos', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (39, 'com.apple.Music', 0, 4, 11, 27); INSERT INTO apps VALUES (39, 'Music', 'com.apple.Music', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (40, 'com.apple.TV', 0, 4, 11, 28); INSERT INTO apps VALUES (40, 'TV', 'com.apple.TV', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (41, 'com.apple.AppStore', 0, 4, 11, 29); INSERT INTO apps VALUES (41, 'App Store', 'com.apple.AppStore', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (42, 'com.apple.systempreferences', 0, 4, 11, 30); INSERT INTO apps VALUES (42, 'System Settings', 'com.apple.systempreferences', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (43, 'com.apple.TextEdit', 0, 4, 11, 31); INSERT INTO apps VALUES (43, 'TextEdit', 'com.apple.TextEdit', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (44, 'com.apple.Preview', 0, 4, 11, 32); INSERT INTO apps VALUES (44, 'Preview', 'com.apple.Preview', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (45, 'default-folder-utilities', 0, 2, 11, 33);
INSERT INTO groups VALUES (45, NULL, 'Utilities');
INSERT INTO items VALUES (46, 'default-folder-utilities-page-1', 0, 3, 45, 0);
INSERT INTO items VALUES (47, 'org.gnome.SystemMonitor', 0, 4, 46, 0); INSERT INTO apps VALUES (47, 'System Monitor', 'org.gnome.SystemMonitor', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (48, 'gnome-system-monitor', 0, 4, 46, 1); INSERT INTO apps VALUES (48, 'System Monitor', 'gnome-system-monitor', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (49, 'org.gnome.DiskUtility', 0, 4, 46, 2); INSERT INTO apps VALUES (49, 'Disks', 'org.gnome.DiskUtility', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (50, 'org.gnome.Calculator', 0, 4, 46, 3); INSERT INTO apps VALUES (50, 'Calculator', 'org.gnome.Calculator', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (51, 'org.gnome.Characters', 0, 4, 46, 4); INSERT INTO apps VALUES (51, 'Characters', 'org.gnome.Characters', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (52, 'org.gnome.Screenshot', 0, 4, 46, 5); INSERT INTO apps VALUES (52, 'Screenshot', 'org.gnome.Screenshot', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (53, 'org.gnome.Logs', 0, 4, 46, 6); INSERT INTO apps VALUES (53, 'Logs', 'org.gnome.Logs', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (54, 'org.kde.ksysguard', 0, 4, 46, 7); INSERT INTO apps VALUES (54, 'System Monitor', 'org.kde.ksysguard', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (55, 'com.apple.ActivityMonitor', 0, 4, 46, 8); INSERT INTO apps VALUES (55, 'Activity Monitor', 'com.apple.ActivityMonitor', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (56, 'com.apple.Terminal', 0, 4, 46, 9); INSERT INTO apps VALUES (56, 'Terminal', 'com.apple.Terminal', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (57, 'com.apple.DiskUtility', 0, 4, 46, 10); INSERT INTO apps VALUES (57, 'Disk Utility', 'com.apple.DiskUtility', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (58, 'com.apple.calculator', 0, 4, 46, 11); INSERT INTO apps VALUES (58, 'Calculator', 'com.apple.calculator', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (59, 'com.apple.Console', 0, 4, 46, 12); INSERT INTO apps VALUES (59, 'Console', 'com.apple.Console', NULL, NULL, NULL, NULL);

-- Page 2
INSERT INTO items VALUES (60, 'default-page-2', 0, 3, 1, 1);
INSERT INTO items VALUES (61, 'default-folder-media', 0, 2, 60, 0);
INSERT INTO groups VALUES (61, NULL, 'Media');
INSERT INTO items VALUES (62, 'default-folder-media-page-1', 0, 3, 61, 0);
INSERT INTO items VALUES (63, 'org.gnome.Totem', 0, 4, 62, 0); INSERT INTO apps VALUES (63, 'Videos', 'org.gnome.Totem', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (64, 'vlc', 0, 4, 62, 1); INSERT INTO apps VALUES (64, 'VLC media player', 'vlc', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (65, 'org.gnome.Rhythmbox3', 0, 4, 62, 2); INSERT INTO apps VALUES (65, 'Rhythmbox', 'org.gnome.Rhythmbox3', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (66, 'rhythmbox', 0, 4, 62, 3); INSERT INTO apps VALUES (66, 'Rhythmbox', 'rhythmbox', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (67, 'org.gnome.eog', 0, 4, 62, 4); INSERT INTO apps VALUES (67, 'Image Viewer', 'org.gnome.eog', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (68, 'org.gnome.Loupe', 0, 4, 62, 5); INSERT INTO apps VALUES (68, 'Image Viewer', 'org.gnome.Loupe', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (69, 'gimp', 0, 4, 62, 6); INSERT INTO apps VALUES (69, 'GNU Image Manipulation Program', 'gimp', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (70, 'org.inkscape.Inkscape', 0, 4, 62, 7); INSERT INTO apps VALUES (70, 'Inkscape', 'org.inkscape.Inkscape', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (71, 'com.apple.QuickTimePlayerX', 0, 4, 62, 8); INSERT INTO apps VALUES (71, 'QuickTime Player', 'com.apple.QuickTimePlayerX', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (72, 'com.apple.Image_Capture', 0, 4, 62, 9); INSERT INTO apps VALUES (72, 'Image Capture', 'com.apple.Image_Capture', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (73, 'org.gnome.Software', 0, 4, 60, 1); INSERT INTO apps VALUES (73, 'Software', 'org.gnome.Software', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (74, 'org.gnome.Evince', 0, 4, 60, 2); INSERT INTO apps VALUES (74, 'Document Viewer', 'org.gnome.Evince', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (75, 'org.gnome.clocks', 0, 4, 60, 3); INSERT INTO apps VALUES (75, 'Clocks', 'org.gnome.clocks', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (76, 'org.gnome.Weather', 0, 4, 60, 4); INSERT INTO apps VALUES (76, 'Weather', 'org.gnome.Weather', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (77, 'com.apple.FaceTime', 0, 4, 60, 5); INSERT INTO apps VALUES (77, 'FaceTime', 'com.apple.FaceTime', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (78, 'com.apple.iChat', 0, 4, 60, 6); INSERT INTO apps VALUES (78, 'Messages', 'com.apple.iChat', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (79, 'com.apple.Passwords', 0, 4, 60, 7); INSERT INTO apps VALUES (79, 'Passwords', 'com.apple.Passwords', NULL, NULL, NULL, NULL);
COMMIT;
