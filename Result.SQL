SET NAMES UTF8;
SET SQL DIALECT 3;
CONNECT '127.0.0.1:/tmp/velmora-scratch/scratch-12687-107.fdb' USER 'sysdba';
SET BLOBFILE '/tmp/velmora-scratch/kept-data-12687-108.fdb/update.2.LOB';
INSERT INTO PICS (ID, DATA, N)
VALUES(1, :h00000000_00000006, 'a');
INSERT INTO PICS (ID, DATA, N)
VALUES(2, :h00000006_0000000B, 'b');
