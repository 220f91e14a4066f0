'SET TERM !! ;
CREATE EXCEPTION customer_check 'Overdue balance -- can not ship.'!!
